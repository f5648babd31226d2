/*
 * Tests of the board's menu overlay, info page, kiosk mode, settings dialog and splitter
 * persistence. Each test drives the window through widgets found by object name, or through
 * menu().choose, and checks three things: what is visible, the window's settings record (ftpData),
 * and the record read back from the database. pageOpacity reads the dimming shade and treats a
 * missing or hidden shade as full opacity. SettingsWhileRunningTest starts a local SFTP server
 * with one log, so the fetch cycle is running before the dialog opens; this lets OK and Cancel be
 * checked for re-arming it.
 */
#include "AppTestSupport.h"
#include "board/BoardListView.h"
#include "board/BoardSplitter.h"
#include "board/ClickableFrame.h"
#include "board/DimmingShade.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

qreal pageOpacity(const TTavorenDlg& w)
{
    // The shade exists once the menu has been opened.
    const auto* shade = w.findChild<TDimmingShade*>(QStringLiteral("menuShade"));
    // A shade that does not exist yet or is hidden means the page is undimmed, hence 1.0.
    return shade && shade->isVisible() ? shade->opacity() : 1.0;
}

// A fresh TViewerDBManager reads what was written to disk, independent of the window's own copy.
TFtpDataRec storedSettings()
{
    TFtpDataRec settings;
    TViewerDBManager().LoadEinstellungen(settings);
    return settings;
}

} // namespace

TEST_F(BoardTest, MenuButtonTogglesTheOverlayAndDimsThePages)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    EXPECT_DOUBLE_EQ(pageOpacity(w), 1.0);
    named<QToolButton>(w, "btMenu")->click();
    EXPECT_TRUE(named<QListWidget>(w, "lbMenu")->isVisible());
    // The menu list has a fixed rectangle in window coordinates.
    EXPECT_EQ(named<QListWidget>(w, "lbMenu")->geometry(), QRect(8, 70, 200, 179));
    EXPECT_DOUBLE_EQ(pageOpacity(w), 0.2);
    named<QToolButton>(w, "btMenu")->click();
    EXPECT_FALSE(named<QListWidget>(w, "lbMenu")->isVisible());
    EXPECT_DOUBLE_EQ(pageOpacity(w), 1.0);
}

TEST_F(BoardTest, InfoPageShowsTheVersionEveryTimeAndTitleBarLeadsBack)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    // The page is built when it is first shown.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbAppVersion")), nullptr);
    // Two rounds: the second resets the label to a stale text, so the version must be rewritten on
    // every showing, not only when the page is built.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // In the first round the label does not exist yet, so nothing is reset.
        if (auto* version = w.findChild<QLabel*>(QStringLiteral("lbAppVersion")))
            version->setText(QStringLiteral("App-Version:"));
        w.menu().setVisible(true);
        emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Info"));
        EXPECT_EQ(named<QLabel>(w, "lbAppVersion")->text(),
                  QStringLiteral("Viewer-Version: " TAVOREN_PROJECT_VERSION " "));
        EXPECT_EQ(named<QTabWidget>(w, "TabControl")->currentWidget(), named<QWidget>(w, "tabInfo"));
        EXPECT_TRUE(named<QPlainTextEdit>(w, "memLizenzInfo")
                        ->toPlainText()
                        .startsWith(QStringLiteral("FTP Tavoren – Anzeigetafel")));
        EXPECT_EQ(named<QLabel>(w, "imageVesmar")->pixmap().height(), 96);
        EXPECT_FALSE(named<QListWidget>(w, "lbMenu")->isVisible());
        EXPECT_DOUBLE_EQ(pageOpacity(w), 1.0);
        // A release on the title bar frame at (200, 10) must switch back to the data tab.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(200, 10),
                            named<TClickableFrame>(w, "Rectangle8")->mapToGlobal(QPointF(200, 10)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(named<TClickableFrame>(w, "Rectangle8"), &release);
        EXPECT_EQ(named<QTabWidget>(w, "TabControl")->currentWidget(), named<QWidget>(w, "tabDaten"));
    }
}

TEST_F(BoardTest, PrivacyButtonOpensThePrivacyStatement)
{
    TTavorenDlg& w = createWindow();
    // choose builds and shows the info page without the window being shown.
    w.menu().choose(TBoardMenu::Choice::Info);
    named<QPushButton>(w, "btLinkDatenschutz")->click();
    // The fixture records opened URLs instead of opening them.
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls.front().toString(), TInfoPage::kPrivacyUrl);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BoardTest, CloseRowClosesTheWindow)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    w.menu().setVisible(true);
    // Choosing Beenden hides the window.
    emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Beenden"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(BoardTest, KioskOffersNoWayOutOfTheBoard)
{
    // Writes a fully initialised settings record that differs only in Kiosk.
    auto setKiosk = [this](bool kiosk) {
        TFtpDataRec settings;
        settings.Init();
        settings.Kiosk = kiosk;
        provision(settings);
    };
    setKiosk(true);
    TTavorenDlg& w = createWindow();
    showWindow();
    // On at start, before the menu and the info page are built; then switched
    // at run time, after both exist.
    for (const bool kiosk : {true, false, true}) {
        SCOPED_TRACE(kiosk ? "Kiosk" : "Design");
        // Settings are rewritten and reloaded only when the mode changes, so the first pass tests
        // the start-up value.
        if (kiosk != w.ftpData().Kiosk) {
            setKiosk(kiosk);
            w.settings().reload();
            ASSERT_EQ(w.ftpData().Kiosk, kiosk);
        }
        w.menu().setVisible(true);
        // Only Beenden depends on kiosk mode; Einstellungen and Info stay available in both modes.
        EXPECT_EQ(menuItem(w, "Beenden")->isHidden(), kiosk);
        EXPECT_FALSE(menuItem(w, "Einstellungen")->isHidden());
        EXPECT_FALSE(menuItem(w, "Info")->isHidden());
        emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Info"));
        ASSERT_EQ(named<QTabWidget>(w, "TabControl")->currentWidget(), named<QWidget>(w, "tabInfo"));
        // In kiosk mode the link button gives way to a label that only shows the address.
        EXPECT_EQ(named<QPushButton>(w, "btLinkDatenschutz")->isVisible(), !kiosk);
        EXPECT_EQ(named<QLabel>(w, "lbDatenschutz")->isVisible(), kiosk);
        EXPECT_EQ(named<QLabel>(w, "lbDatenschutz")->text(),
                  QStringLiteral("Datenschutzerklärung: ") + TInfoPage::kPrivacyUrl);
        // PlainText makes Qt show the address as literal text, never as rich text with a link.
        EXPECT_EQ(named<QLabel>(w, "lbDatenschutz")->textFormat(), Qt::PlainText);
        // Even when reached some other way, neither leads out.
        named<QPushButton>(w, "btLinkDatenschutz")->click();
        EXPECT_EQ(openedUrls.size(), kiosk ? 0 : 1);
        openedUrls.clear();
        // The title bar click must not fail in either mode.
        named<TClickableFrame>(w, "Rectangle8")->onClick();
        if (kiosk) {
            // Even chosen directly, Beenden leaves the window visible in kiosk mode.
            w.menu().choose(TBoardMenu::Choice::Beenden);
            EXPECT_TRUE(w.isVisible());
        }
    }
}

// No server is provisioned, so the board is stopped and OK must save without starting a timer.
TEST_F(BoardTest, ConfirmingWhileStoppedSavesTheTypedValuesAndStartsNothing)
{
    TTavorenDlg& w = createWindow();
    w.menu().setVisible(true);
    emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Einstellungen"));
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edFtpServer->setText(QStringLiteral("  ftp.example.org "));
    dialog->edFtpBenutzer->setText(QStringLiteral("pilot"));
    dialog->edFtpPasswort->setText(QStringLiteral("geheim"));
    dialog->SpinBoxFtpIntervall->setValue(5);
    dialog->SpinBoxScrollIntervall->setValue(60);
    dialog->btOk->click();
    settle();

    // The server text is stored exactly as typed, with its spaces.
    EXPECT_EQ(w.ftpData().FtpUrl, QStringLiteral("  ftp.example.org ")) << "typed text is kept untrimmed";
    EXPECT_EQ(storedSettings().FtpUrl, QStringLiteral("  ftp.example.org "));
    EXPECT_EQ(storedSettings().FtpIntervall, 5);
    // The fetch interval is given in minutes: 5 becomes 5 * 60 * 1000 = 300000 ms.
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 5 * 60 * 1000);
    // The scroll interval spin box value goes to the pilots list unchanged.
    EXPECT_EQ(w.board().pilots().scrollInterval(), 60);
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BoardTest, SavingThatFailsIsReportedAndTheTypedValuesStayInForce)
{
    // A folder where the database file belongs: the store cannot open it.
    ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("Viewer_Einstellungen.db")));
    TTavorenDlg& w = createWindow();
    // Start-up loads settings from the unusable path without a message.
    ASSERT_TRUE(messages.isEmpty()) << "start-up stays silent";
    w.menu().setVisible(true);
    emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Einstellungen"));
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edFtpServer->setText(QStringLiteral("ftp.example.org"));
    dialog->edFtpPasswort->setText(QStringLiteral("geheim")); // a new server needs its password
    dialog->SpinBoxFtpIntervall->setValue(7);
    dialog->btOk->click();
    settle();

    // The failed save produces exactly one message, which names the failure.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("konnten nicht gespeichert werden")))
        << messages.front().toStdString();
    // The typed values are still applied in memory although nothing was stored.
    EXPECT_EQ(w.ftpData().FtpUrl, QStringLiteral("ftp.example.org"));
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 7 * 60 * 1000);
}

TEST_F(BoardTest, ReleasingTheSplitterStoresTheHeightForTheNextStart)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    const int total = named<TBoardSplitter>(w, "Splitter1")->sizes().value(0) +
                      named<TBoardSplitter>(w, "Splitter1")->sizes().value(1);
    // The directors pane is set to 305, which is not a whole number of rows.
    named<TBoardSplitter>(w, "Splitter1")->setSizes({305, total - 305});
    settle();
    ASSERT_EQ(named<QWidget>(w, "pFlugleiter")->height(), 305);
    QSplitterHandle* handle = named<TBoardSplitter>(w, "Splitter1")->handle(1);
    // A real release event on handle 1 drives the same path a user's drag would end with.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), handle->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    // The requested 305 is kept and stored, while the list is trimmed to 264 and the panel to 264
    // plus the 3-pixel margin.
    EXPECT_FLOAT_EQ(w.ftpData().pFlugleiterHeight, 305.0f);
    EXPECT_EQ(w.board().directors().rows()->height(), 264) << "re-aligned to whole rows";
    EXPECT_EQ(named<QWidget>(w, "pFlugleiter")->height(), 264 + 3) << "the panel shrinks to them";
    EXPECT_FLOAT_EQ(storedSettings().pFlugleiterHeight, 305.0f);

    // The second window reads the stored 305 and aligns it to the same 264 + 3.
    createWindow();
    showWindow();
    EXPECT_EQ(named<QWidget>(*window, "pFlugleiter")->height(), 264 + 3);
}

class SettingsWhileRunningTest : public ServerBoardTest
{
protected:
    // One log with Anna and provisioned server settings: start-up must be silent and must schedule
    // a next fetch.
    TTavorenDlg& runningBoard()
    {
        startSftp();
        writeLog(QStringLiteral("a.xml"),
                 {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
        provision(serverSettings());
        TTavorenDlg& w = createWindow();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(w.scheduler().nextFetch().isValid());
        return w;
    }

    TViewerEinstellungenDlg* openSettings(TTavorenDlg& w)
    {
        w.menu().choose(TBoardMenu::Choice::Einstellungen);
        // Opening the dialog pauses every timer of the board.
        EXPECT_FALSE(anyTimerActive(w)) << "the board stands still while the dialog is open";
        return openSettingsDialog();
    }
};

TEST_F(SettingsWhileRunningTest, OkAppliesTheNewIntervalsAndReArmsTheTimers)
{
    TTavorenDlg& w = runningBoard();
    TViewerEinstellungenDlg* dialog = openSettings(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edFtpServer->text(), QStringLiteral("127.0.0.1"));
    dialog->SpinBoxFtpIntervall->setValue(7);
    dialog->SpinBoxScrollIntervall->setValue(35);
    dialog->SpinBoxPixelStep->setValue(3);
    dialog->btOk->click();
    settle();

    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 7 * 60 * 1000);
    EXPECT_TRUE(w.scheduler().nextFetch().isValid());
    EXPECT_TRUE((w.scheduler().isRunning() && !w.scheduler().isPaused()));
    EXPECT_EQ(w.board().pilots().scrollInterval(), 35);
    // The directors list keeps an interval of 100 while the pilots list takes the new 35.
    EXPECT_EQ(w.board().directors().scrollInterval(), 100);
    EXPECT_EQ(storedSettings().PixelStep, 3);
    EXPECT_EQ(w.ftpData().PixelStep, 3);
}

TEST_F(SettingsWhileRunningTest, CancelStillDiscardsTheConnectionAndReArms)
{
    TTavorenDlg& w = runningBoard();
    TViewerEinstellungenDlg* dialog = openSettings(w);
    ASSERT_NE(dialog, nullptr);
    dialog->SpinBoxFtpIntervall->setValue(9);
    dialog->btAbbruch->click();
    settle();

    // Cancel discards the change to 9, so the fetch interval stays at 2 minutes, both in effect
    // and in storage, and the cycle runs again.
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 2 * 60 * 1000);
    EXPECT_TRUE(w.scheduler().nextFetch().isValid());
    EXPECT_TRUE((w.scheduler().isRunning() && !w.scheduler().isPaused()));
    EXPECT_EQ(storedSettings().FtpIntervall, 2);
}

TEST_F(SettingsWhileRunningTest, IncompleteDataConfirmedWhileRunningLeavesEveryTimerOff)
{
    TTavorenDlg& w = runningBoard();
    TViewerEinstellungenDlg* dialog = openSettings(w);
    ASSERT_NE(dialog, nullptr);
    // A password of spaces counts as missing, so the data is incomplete.
    dialog->edFtpPasswort->setText(QStringLiteral("   "));
    dialog->btOk->click();
    settle();

    // Incomplete data leaves every timer off and start disabled, with no message shown.
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_FALSE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
    // The row fetched before the dialog stays on the board.
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 1);
}
