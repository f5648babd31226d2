#include "EinstellungenDB.h"
#include "RetrievalCore.h"
#include "TavorenLog.h"
#include "TavorenMain.h"
#include "Vesmar_Funktionen.h"
#include "ViewerEinstellungFrm.h"

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

const QString TTavorenDlg::kPrivacyUrl = QStringLiteral("https://www.vesmar.example/datenschutz-flugbuch");

void TTavorenDlg::btMenuClick()
{
    ShowMenu(!isMenuVisible());
}

void TTavorenDlg::lbItemEinstellungClick()
{
    ShowMenu(false);
    mnuEinstellungClick();
}

void TTavorenDlg::lbItemInfoClick()
{
    ShowMenu(false);
    lbAppVersion->setText(QStringLiteral("Viewer-") + GetAppVersion());
    TabControl->setCurrentWidget(tabInfo);
}

void TTavorenDlg::lbItemCloseClick()
{
    ShowMenu(false);
    close();
}

void TTavorenDlg::Rectangle8Click()
{
    TabControl->setCurrentWidget(tabDaten);
}

void TTavorenDlg::btLinkDatenschutzClick()
{
    OpenURL(kPrivacyUrl, false, fSeams.openUrl, fSeams.showMessage);
}

void TTavorenDlg::mnuEinstellungClick()
{
    StopTimers();
    fSettingsDialogOpen = true;
    auto* dialog = new TViewerEinstellungenDlg(nullptr);
    dialog->FtpData = FtpData;
    dialog->dbEinst = fdbEinst.get();
    dialog->setAllowFTPS(true);
    dialog->Init();
    // The window may be gone by the time a dialog without owner closes.
    QPointer<TTavorenDlg> self(this);
    dialog->ShowModal([self, dialog](int modalResult) {
        if (self)
            self->guarded([&] { self->applyDialogResult(modalResult, *dialog); });
    });
}

void TTavorenDlg::applyDialogResult(int modalResult, const TViewerEinstellungenDlg& dialog)
{
    fSettingsDialogOpen = false;
    QString saveError;
    if (modalResult == TViewerEinstellungenDlg::mrOk) {
        dialog.ReadBack(FtpData);
        try {
            fdbEinst->SaveEinstellungen(FtpData);
        } catch (const TEinstellungenError& e) {
            // The values stay in force for this run; the rest of the hand-off still happens.
            saveError = QString::fromUtf8(e.what());
        }
    }
    fCore->setSettings(FtpData);
    fCore->dropManager(); // the next fetch connects with the settings now in force
    ApplyIntervals();
    applyKioskState();
    if (!imageStart->isEnabled())
        StartTimers();
    UpdateSetupHint();
    if (!saveError.isEmpty())
        showMessage(saveError);
    // Changes made elsewhere while the dialog was open; after "Speichern" the
    // files hold what the dialog showed.
    if (std::exchange(fReloadPending, false))
        ReloadSettings();
}

void TTavorenDlg::ReloadSettings()
{
    if (fSettingsDialogOpen || fFetching) {
        fReloadPending = true;
        return;
    }
    fReloadPending = false;
    TFtpDataRec loaded;
    try {
        // A fresh store also reads a database that was replaced or repaired on disk.
        auto store = std::make_unique<TViewerDBManager>();
        store->LoadEinstellungen(loaded);
        fdbEinst = std::move(store);
    } catch (const TEinstellungenError& e) {
        qCWarning(lcAbruf).noquote() << QStringLiteral("Einstellungen nicht neu geladen: ")
                                     << QString::fromUtf8(e.what());
        return;
    }
    UpdateSetupHint();
    // The splitter's height is the board's own; it is saved as it moves.
    loaded.pFlugleiterHeight = FtpData.pFlugleiterHeight;
    if (loaded == FtpData)
        return;
    qCInfo(lcAbruf).noquote() << QStringLiteral("Einstellungen neu geladen");
    FtpData = loaded;
    fCore->setSettings(FtpData);
    ApplyIntervals();
    applyKioskState();
    if (!imageStart->isEnabled())
        StartTimers();
    else if (FtpData.Kiosk && FtpData.HatFtpDaten())
        btStartClick(); // an unattended board starts once it has what it needs
}

void TTavorenDlg::applyKioskState()
{
    lbStand->setVisible(FtpData.Kiosk);
    lbStatus->setVisible(FtpData.Kiosk && fFailingSince.isValid());
    showStand();
}

void TTavorenDlg::Splitter1MouseUp()
{
    const float height = static_cast<float>(pFlugleiter->height());
    FtpData.pFlugleiterHeight = height;
    try {
        fdbEinst->SavePanelHeight(height);
    } catch (const TEinstellungenError& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
    UpdateListLayout();
}
