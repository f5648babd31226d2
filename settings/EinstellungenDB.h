#pragma once

#include "ViewerConst.h"

#include <QString>

#include <memory>
#include <stdexcept>

// Raised by LoadEinstellungen / SaveEinstellungen when the database or the INI
// file cannot be read or written. what() is a German UTF-8 text for the user.
class TEinstellungenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The settings store: connection data in the encrypted "Viewer_Einstellungen.db",
// timing and panel height in "Tavoren.ini", both in the working folder.
class TViewerDBManager
{
public:
    // Working folder: the process's current directory now.
    TViewerDBManager();
    explicit TViewerDBManager(const QString& workingFolder);
    ~TViewerDBManager();
    TViewerDBManager(const TViewerDBManager&) = delete;
    TViewerDBManager& operator=(const TViewerDBManager&) = delete;

    void LoadEinstellungen(TFtpDataRec& FtpData);
    void SaveEinstellungen(TFtpDataRec FtpData);
    void SavePanelHeight(float value);

    // False when construction failed (the database is not usable).
    bool EinstConnectOK() const;

    QString databasePath() const;
    QString iniPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
