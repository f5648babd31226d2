/*
 * Builds the board window and wires its pages, menu, kiosk controller, settings controller and
 * fetch scheduler together through Qt signals. The pages come first, because the set-up hint is
 * built over the pilots' rows; the controllers follow, then connectParts links them. At
 * construction only the INI part of the settings is applied. The settings store and the first
 * fetch wait for startPendingFetch, which paint and show events schedule while fStartPending is
 * set. Handlers that may throw run through guarded, which shows any exception as a message.
 */
#include "TavorenMain.h"

#include "KioskController.h"
#include "SettingsController.h"
#include "board/BoardLook.h"
#include "board/BoardPage.h"
#include "board/InfoPage.h"
#include "board/ScrollingList.h"
#include "board/SetupHint.h"
#include "board/SleepScreen.h"
#include "board/StatusBar.h"
#include "platform/AppPaths.h"
#include "platform/AppVersion.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/RetrievalCore.h"
#include "retrieval/RetrievalLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

TTavorenDlg::TTavorenDlg(TTavorenSeams seams, QWidget* parent) : QWidget(parent), fSeams(std::move(seams))
{
    setWindowTitle(QStringLiteral("FTP Tavoren ") + GetAppVersion());
    resize(TKioskController::kDesignWidth, TKioskController::kDesignHeight);
    buildPages();
    // The kiosk controller and the scheduler read time through now(), so a seam's clock drives
    // both.
    fKiosk = new TKioskController(*this, [this] { return now(); });
    fSettings = new TSettingsController(this);
    fScheduler = new TFetchScheduler([this] { return now(); }, [] { return GetWorkPath(); }, this);
    // connectParts connects fKiosk's and fSettings' signals, so it must follow their creation.
    connectParts();
    connectScheduler();

    // Created now, so that a folder the board may not write shows at once.
    GetWorkPath();
    qCInfo(lcAbruf).noquote() << QStringLiteral("Tavoren startet, %1, Arbeitsordner %2")
                                     .arg(GetAppVersion().trimmed(), GetCurrentPath());
    // The window is drawn from the INI file's part first; the settings store
    // and the first fetch follow the first paint, so that neither the key
    // derivation nor a slow or failing server keeps the screen black.
    fSettings->loadIniPart();
    applyBoardSettings(fSettings->settings());
    // The stored panel height is set before updateListLayout, so the lists are laid out with it.
    fBoard->setPanelHeight(fSettings->settings().pFlugleiterHeight);
    fBoard->updateListLayout();
}

TTavorenDlg::~TTavorenDlg()
{
    // A fetch under way ends within the transports' time-outs.
    delete std::exchange(fScheduler, nullptr);
}

void TTavorenDlg::buildPages()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fPages = new QTabWidget(this);
    fPages->setObjectName(QStringLiteral("TabControl"));
    fPages->setDocumentMode(true);
    fBoard = new TBoardPage;
    fInfoPage = new TInfoPage;
    fPages->addTab(fBoard, QStringLiteral("Daten"));
    fPages->addTab(fInfoPage, QStringLiteral("Info"));
    // With the tab bar hidden, pages switch only through setCurrentWidget from the menu and the
    // info page.
    fPages->tabBar()->hide();
    layout->addWidget(fPages);
    fMenu = new TBoardMenu(this, fPages);
    fSetupHint = new TSetupHint(fBoard->pilots().rows());
    // Outside the layout: it lies over everything while the board rests.
    fSleepScreen = new TSleepScreen(this);
    fSleepScreen->hide();
}

void TTavorenDlg::connectParts()
{
    const TStatusBar& bar = fBoard->statusBar();
    // Start and stop run through guarded, so an exception becomes a message instead of leaving the
    // slot.
    connect(&bar, &TStatusBar::startClicked, this, [this] { guarded([this] { start(); }); });
    connect(&bar, &TStatusBar::stopClicked, this, [this] { guarded([this] { stop(); }); });
    connect(&bar, &TStatusBar::menuClicked, this, [this] { fMenu->setVisible(!fMenu->isVisible()); });
    connect(fMenu, &TBoardMenu::chosen, this,
            [this](TBoardMenu::Choice choice) { guarded([this, choice] { choose(choice); }); });
    connect(fInfoPage, &TInfoPage::backClicked, this, [this] { fPages->setCurrentWidget(fBoard); });
    connect(fInfoPage, &TInfoPage::privacyClicked, this, [this] {
        // In kiosk mode the privacy button opens nothing.
        if (!fSettings->settings().Kiosk)
            OpenURL(TInfoPage::kPrivacyUrl, false, fSeams.openUrl, fSeams.showMessage);
    });
    connect(fBoard, &TBoardPage::panelHeightChosen, this,
            [this](float height) { guarded([this, height] { fSettings->storePanelHeight(height); }); });

    connect(fSettings, &TSettingsController::changed, this,
            [this](const TFtpDataRec& settings) { guarded([&] { applySettings(settings); }); });
    connect(fSettings, &TSettingsController::dialogOpened, this, [this] {
        fBoard->stopScrolling();
        // While the settings dialog is open, scrolling stops and the scheduler pauses;
        // dialogClosed resumes the scheduler.
        fScheduler->pause();
    });
    connect(fSettings, &TSettingsController::dialogClosed, this, [this] { fScheduler->resume(); });
    connect(fSettings, &TSettingsController::setupNeedChanged, this, &TTavorenDlg::showSetupNeed);
    connect(fSettings, &TSettingsController::failed, this, &TTavorenDlg::showMessage);

    connect(fKiosk, &TKioskController::scaleChanged, this, [this](qreal scale) { applyScale(scale); });
    connect(fKiosk, &TKioskController::clockTicked, &bar, &TStatusBar::setClock);
}

void TTavorenDlg::choose(TBoardMenu::Choice choice)
{
    switch (choice) {
    case TBoardMenu::Choice::Einstellungen:
        fSettings->openDialog();
        break;
    case TBoardMenu::Choice::Info:
        // The info page is built on first use, before its version text is set.
        fInfoPage->ensureBuilt();
        fInfoPage->setVersion(QStringLiteral("Viewer-") + GetAppVersion());
        fPages->setCurrentWidget(fInfoPage);
        break;
    case TBoardMenu::Choice::Beenden:
        close();
        break;
    }
}

const TFtpDataRec& TTavorenDlg::ftpData() const
{
    return fSettings->settings();
}

void TTavorenDlg::applySettings(const TFtpDataRec& settings)
{
    // The scheduler takes them between fetches; a kiosk board that was idle starts.
    fScheduler->setSettings(settings);
    applyBoardSettings(settings);
    showSetupNeed();
    // The list layout is recomputed only while fetching runs and connection data exists.
    if (fScheduler->isRunning() && settings.HatFtpDaten())
        fBoard->updateListLayout();
}

void TTavorenDlg::applyBoardSettings(const TFtpDataRec& settings)
{
    fBoard->setScrollInterval(settings.ScrollIntervall);
    fBoard->setPixelStep(settings.PixelStep);
    fBoard->statusBar().setKiosk(settings.Kiosk);
    fInfoPage->setKiosk(settings.Kiosk);
    fMenu->setKiosk(settings.Kiosk);
    fKiosk->setKiosk(settings.Kiosk);
}

void TTavorenDlg::applyScale(qreal scale)
{
    // Labels, buttons and the header lists take the window's font; the rows
    // of the lists scale their own font sizes.
    if (scale == 1.0) {
        // An empty QFont makes the window take the inherited font again rather than a scaled copy.
        setFont(QFont());
    } else {
        QFont font = QApplication::font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(std::max(1, BoardLook::scaled(font.pixelSize(), scale)));
        setFont(font);
    }
    fBoard->setScale(scale);
    fInfoPage->setScale(scale);
    fMenu->setScale(scale);
    // The stored panel height is set again once the pages have the new scale.
    fBoard->setPanelHeight(fSettings->settings().pFlugleiterHeight);
}

void TTavorenDlg::showSetupNeed()
{
    // The hint is only shown after the settings store is open, which startPendingFetch opens.
    if (fSettings->isStoreOpen())
        fSetupHint->showNeed(fSettings->setupNeed(), fSettings->databasePath());
}

void TTavorenDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Where a platform never paints a window (minimised, no compositor), the
    // board must still start fetching.
    if (fStartPending)
        QTimer::singleShot(1000, this, [this] { startPendingFetch(); });
}

void TTavorenDlg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (fStartPending)
        QTimer::singleShot(0, this, [this] { startPendingFetch(); });
}

void TTavorenDlg::startPendingFetch()
{
    // The exchange clears the flag and returns its old value, so only the first of the paint and
    // show timers to fire does the work.
    if (!std::exchange(fStartPending, false))
        return;
    fSettings->openStore();
    // Fetching starts only when connection data exists.
    if (fSettings->settings().HatFtpDaten())
        guarded([this] { start(); });
}

void TTavorenDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fSleepScreen->setGeometry(rect());
    guarded([this] {
        // The scale is updated before the list layout, which then uses the new scale.
        fKiosk->updateScale();
        fBoard->updateListLayout();
    });
}

void TTavorenDlg::guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        // A standard exception shows its what() text, read as UTF-8; anything else shows a fixed
        // text.
        showMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        showMessage(QStringLiteral("Unbekannter Fehler"));
    }
}

void TTavorenDlg::showMessage(const QString& text)
{
    // A seam takes the message in place of the modal box.
    if (fSeams.showMessage)
        fSeams.showMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("FTP Tavoren"), text);
}

QDateTime TTavorenDlg::now() const
{
    // Without a seam clock, the local current time.
    return fSeams.now ? fSeams.now() : QDateTime::currentDateTime();
}
