#pragma once

#include "EinstellungenError.h"
#include "FtpDataRec.h"

#include <QString>
#include <memory>

// The settings store: connection data in the encrypted "Viewer_Einstellungen.db",
// timing and panel height in "Tavoren.ini", both in the working folder.
class TViewerDBManager
{
public:
    enum class Access
    {
        // Creates a missing database (owner only) and encrypts a plain one.
        ReadWrite,
        // Never creates or changes a file; a missing database reads as empty.
        ReadOnly
    };

    // Working folder: the process's current directory now.
    TViewerDBManager();
    explicit TViewerDBManager(const QString& workingFolder, Access access = Access::ReadWrite);
    ~TViewerDBManager();
    TViewerDBManager(const TViewerDBManager&) = delete;
    TViewerDBManager& operator=(const TViewerDBManager&) = delete;

    void LoadEinstellungen(TFtpDataRec& FtpData);
    // Only the INI file's part (timing, panel height, kiosk), without opening
    // the database and deriving its key: cheap enough before a first paint.
    static void LoadIniEinstellungen(const QString& workingFolder, TFtpDataRec& FtpData);
    void SaveEinstellungen(TFtpDataRec FtpData);
    void SavePanelHeight(float value);
    // Only the server key, as the board learns it at a first connection.
    void SaveServerSchluessel(const QString& key);

    // False when construction failed (the database is not usable).
    bool EinstConnectOK() const;
    // True when the database file exists but could not be opened: damaged,
    // under another key, not a database, or not readable.
    bool databaseUnreadable() const;
    // The library's own text of the failure when the database could not be
    // opened, else empty.
    QString openError() const;
    // A German text naming what may not be written (the database, the INI
    // file or the working folder), or a null string when saving may write.
    // Save* throw it before changing anything.
    QString writeProblem() const;

    QString databasePath() const;
    QString iniPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
