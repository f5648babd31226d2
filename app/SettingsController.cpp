#include "SettingsController.h"

#include "platform/AppPaths.h"
#include "platform/SettingsWatcher.h"
#include "retrieval/RetrievalLog.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QPointer>
#include <utility>

TSettingsController::TSettingsController(QObject* parent) : QObject(parent)
{
    fSettings.Init();
}

TSettingsController::~TSettingsController() = default;

void TSettingsController::loadIniPart()
{
    TViewerDBManager::LoadIniEinstellungen(GetCurrentPath(), fSettings);
}

void TSettingsController::openStore()
{
    fStore = std::make_unique<TViewerDBManager>();
    QString error;
    try {
        fStore->LoadEinstellungen(fSettings);
    } catch (const std::exception& e) {
        // What could be read stays in force; the user is told.
        error = QString::fromUtf8(e.what());
    }
    fWatcher = new TSettingsWatcher({fStore->databasePath(), fStore->iniPath()}, this);
    connect(fWatcher, &TSettingsWatcher::changed, this, &TSettingsController::reload);
    emit changed(fSettings);
    emit setupNeedChanged();
    if (!error.isEmpty())
        emit failed(error);
}

void TSettingsController::openDialog()
{
    fDialogOpen = true;
    emit dialogOpened();
    auto* dialog = new TViewerEinstellungenDlg(nullptr);
    dialog->FtpData = fSettings;
    dialog->dbEinst = fStore.get();
    dialog->setAllowFTPS(true);
    dialog->Init();
    // The board may be gone by the time a dialog without owner closes.
    QPointer<TSettingsController> self(this);
    dialog->ShowModal([self, dialog](int modalResult) {
        if (self)
            self->applyDialogResult(modalResult == QDialog::Accepted, *dialog);
    });
}

void TSettingsController::applyDialogResult(bool accepted, const TViewerEinstellungenDlg& dialog)
{
    fDialogOpen = false;
    QString saveError;
    if (accepted) {
        dialog.ReadBack(fSettings);
        try {
            fStore->SaveEinstellungen(fSettings);
        } catch (const TEinstellungenError& e) {
            // The values stay in force for this run; the rest of the hand-off still happens.
            saveError = QString::fromUtf8(e.what());
        }
        // What the board wrote itself is no change from outside.
        ignoreOwnWrites();
    }
    emit changed(fSettings);
    emit dialogClosed();
    emit setupNeedChanged();
    if (!saveError.isEmpty())
        emit failed(saveError);
    // Changes made elsewhere while the dialog was open; after "Speichern" the
    // files hold what the dialog showed.
    if (std::exchange(fReloadPending, false))
        reload();
}

void TSettingsController::reload()
{
    if (fDialogOpen) {
        fReloadPending = true;
        return;
    }
    fReloadPending = false;
    TFtpDataRec loaded;
    try {
        // A fresh store also reads a database that was replaced or repaired on disk.
        auto store = std::make_unique<TViewerDBManager>();
        store->LoadEinstellungen(loaded);
        fStore = std::move(store);
    } catch (const TEinstellungenError& e) {
        qCWarning(lcAbruf).noquote() << QStringLiteral("Einstellungen nicht neu geladen: ")
                                     << QString::fromUtf8(e.what());
        return;
    }
    emit setupNeedChanged();
    // The splitter's height is the board's own; it is saved as it moves.
    loaded.pFlugleiterHeight = fSettings.pFlugleiterHeight;
    if (loaded == fSettings)
        return;
    qCInfo(lcAbruf).noquote() << QStringLiteral("Einstellungen neu geladen");
    fSettings = loaded;
    emit changed(fSettings);
}

void TSettingsController::storePanelHeight(float height)
{
    fSettings.pFlugleiterHeight = height;
    try {
        fStore->SavePanelHeight(height);
    } catch (const TEinstellungenError& e) {
        emit failed(QString::fromUtf8(e.what()));
    }
    ignoreOwnWrites();
}

void TSettingsController::storeServerSchluessel(const QString& key)
{
    fSettings.ServerSchluessel = key;
    try {
        fStore->SaveServerSchluessel(key);
        ignoreOwnWrites();
        qCInfo(lcAbruf).noquote() << QStringLiteral("Schlüssel des Servers gespeichert: ") + key;
    } catch (const TEinstellungenError& e) {
        // Kept for this run; the next start learns it again.
        qCWarning(lcAbruf).noquote() << QString::fromUtf8(e.what());
    }
}

TSetupNeed TSettingsController::setupNeed() const
{
    if (fStore && fStore->databaseUnreadable())
        return TSetupNeed::ReadableDatabase;
    if (!fSettings.HatFtpDaten())
        return TSetupNeed::ConnectionData;
    return TSetupNeed::Nothing;
}

QString TSettingsController::databasePath() const
{
    return fStore ? fStore->databasePath() : QString();
}

void TSettingsController::ignoreOwnWrites()
{
    if (fWatcher)
        fWatcher->takeCurrentState();
}
