#pragma once

#include "board/SetupHint.h"
#include "settings/FtpDataRec.h"

#include <QObject>
#include <memory>

class TSettingsWatcher;
class TViewerDBManager;
class TViewerEinstellungenDlg;

// The board's settings while it runs: the store, the settings dialog, the
// board's own writes (panel height, a learned server key) and changes made
// on disk by another program. Whoever shows them listens to changed().
class TSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit TSettingsController(QObject* parent = nullptr);
    ~TSettingsController() override;

    const TFtpDataRec& settings() const { return fSettings; }

    // Only the INI file's part: cheap enough before the first paint.
    void loadIniPart();
    // Deriving the database key takes longer than painting the whole board,
    // so the store opens after the first paint; from then on the files are
    // watched for changes from outside.
    void openStore();
    bool isStoreOpen() const { return fStore != nullptr; }

    // The store must be open. The board pauses while the dialog is open.
    void openDialog();
    bool isDialogOpen() const { return fDialogOpen; }

    void storePanelHeight(float height);
    // Keeps the key a server showed at its first connection, for every later one.
    void storeServerSchluessel(const QString& key);
    // Settings changed outside the board take effect; connection data from
    // the next fetch on. While the dialog is open, after it closes.
    void reload();

    TSetupNeed setupNeed() const;
    QString databasePath() const;

signals:
    // New settings are in force (also after the dialog was cancelled).
    void changed(const TFtpDataRec& settings);
    void dialogOpened();
    void dialogClosed();
    // What the board lacks may have changed (the store was (re)opened).
    void setupNeedChanged();
    // For the user: a settings file could not be read or written.
    void failed(const QString& message);

private:
    void applyDialogResult(bool accepted, const TViewerEinstellungenDlg& dialog);
    void ignoreOwnWrites();

    TFtpDataRec fSettings;
    std::unique_ptr<TViewerDBManager> fStore;
    TSettingsWatcher* fWatcher = nullptr;
    bool fDialogOpen = false;
    bool fReloadPending = false; // settings changed while the dialog was open
};
