#include "CursorHider.h"
#include "SettingsWatcher.h"
#include "TavorenMain.h"
#include "Vesmar_Funktionen.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/RetrievalLog.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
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
    ensureInfoPage();
    lbAppVersion->setText(QStringLiteral("Viewer-") + GetAppVersion());
    TabControl->setCurrentWidget(tabInfo);
}

void TTavorenDlg::lbItemCloseClick()
{
    ShowMenu(false);
    if (!FtpData.Kiosk)
        close();
}

void TTavorenDlg::Rectangle8Click()
{
    TabControl->setCurrentWidget(tabDaten);
}

void TTavorenDlg::btLinkDatenschutzClick()
{
    if (FtpData.Kiosk)
        return;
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
        // What the board wrote itself is no change from outside.
        ignoreOwnWrites();
    }
    fScheduler->setSettings(FtpData);
    ApplyIntervals();
    applyKioskState();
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
    if (fSettingsDialogOpen) {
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
    // The scheduler takes them between fetches; a kiosk board that was idle starts.
    fScheduler->setSettings(FtpData);
    ApplyIntervals();
    applyKioskState();
    if (fScheduler->isRunning())
        setScrollTimers();
}

void TTavorenDlg::ignoreOwnWrites()
{
    if (fSettingsWatcher)
        fSettingsWatcher->takeCurrentState();
}

// A passer-by at the touch screen must find no way out of the board: neither
// to the desktop nor into a web browser.
void TTavorenDlg::lockKioskExits()
{
    if (lbItemClose)
        lbItemClose->setHidden(FtpData.Kiosk);
    if (btLinkDatenschutz) {
        btLinkDatenschutz->setVisible(!FtpData.Kiosk);
        lbDatenschutz->setVisible(FtpData.Kiosk);
    }
}

void TTavorenDlg::applyKioskState()
{
    lockKioskExits();
    lbStand->setVisible(FtpData.Kiosk);
    lbStatus->setVisible(FtpData.Kiosk && fScheduler->failingSince().isValid());
    showStand();
    lbUhr->setVisible(FtpData.Kiosk);
    showUhr();
    if (!fCursorHider)
        fCursorHider = new TCursorHider(5000, this);
    fCursorHider->setEnabled(FtpData.Kiosk);
    // Qt's own window state: no window-manager rule needed, on X11 and Wayland alike.
    if (FtpData.Kiosk) {
        setWindowState(windowState() | Qt::WindowFullScreen);
        // Without a window manager (a bare X server) nobody acts on the state:
        // cover the screen ourselves as well.
        if (const QScreen* own = screen())
            setGeometry(own->geometry());
        fCoversScreen = true;
        updateScale();
    } else {
        // Unscaled first: the scaled bars would keep the window from shrinking.
        updateScale();
        layout()->activate(); // the window's minimum size follows the unscaled bars
        // Some platforms (the frame-buffer ones) never report the state.
        if (std::exchange(fCoversScreen, false)) {
            setWindowState(windowState() & ~Qt::WindowFullScreen);
            resize(kDesignWidth, kDesignHeight);
        }
    }
}

void TTavorenDlg::updateScale()
{
    // One factor for everything, so the board looks as designed, only larger
    // or smaller; the side with less room decides.
    const qreal scale = FtpData.Kiosk ? std::min(static_cast<qreal>(width()) / kDesignWidth,
                                                 static_cast<qreal>(height()) / kDesignHeight)
                                      : 1.0;
    if (scale > 0 && scale != fScale) {
        applyScale(scale);
        setPanelHeight(FtpData.pFlugleiterHeight);
    }
}

void TTavorenDlg::showUhr()
{
    if (!FtpData.Kiosk) {
        UhrTimer->stop();
        return;
    }
    const QDateTime time = now();
    lbUhr->setText(
        QLocale(QLocale::German, QLocale::Germany).toString(time, QStringLiteral("ddd dd.MM.yyyy  HH:mm")));
    // Next at the start of the coming minute.
    const qint64 intoMinute = time.time().second() * 1000LL + time.time().msec();
    UhrTimer->start(static_cast<int>(60 * 1000 - intoMinute));
}

void TTavorenDlg::storeServerSchluessel(const QString& key)
{
    FtpData.ServerSchluessel = key;
    try {
        fdbEinst->SaveServerSchluessel(key);
        ignoreOwnWrites();
        qCInfo(lcAbruf).noquote() << QStringLiteral("Schlüssel des Servers gespeichert: ") + key;
    } catch (const TEinstellungenError& e) {
        // Kept for this run; the next start learns it again.
        qCWarning(lcAbruf).noquote() << QString::fromUtf8(e.what());
    }
}

void TTavorenDlg::Splitter1MouseUp()
{
    const float height = static_cast<float>(pFlugleiter->height() / fScale);
    FtpData.pFlugleiterHeight = height;
    try {
        fdbEinst->SavePanelHeight(height);
    } catch (const TEinstellungenError& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
    ignoreOwnWrites();
    UpdateListLayout();
}
