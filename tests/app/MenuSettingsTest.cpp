#include "AppTestSupport.h"
#include "app/BoardListView.h"
#include "app/BoardSplitter.h"
#include "app/ClickableFrame.h"
#include "app/DimmingShade.h"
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
    return w.menuShade && w.menuShade->isVisible() ? w.menuShade->opacity() : 1.0;
}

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
    w.btMenu->click();
    EXPECT_TRUE(w.lbMenu->isVisible());
    EXPECT_EQ(w.lbMenu->geometry(), QRect(8, 70, 200, 179));
    EXPECT_DOUBLE_EQ(pageOpacity(w), 0.2);
    w.btMenu->click();
    EXPECT_FALSE(w.lbMenu->isVisible());
    EXPECT_DOUBLE_EQ(pageOpacity(w), 1.0);
}

TEST_F(BoardTest, InfoPageShowsTheVersionEveryTimeAndTitleBarLeadsBack)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    // The page is built when it is first shown.
    EXPECT_EQ(w.lbAppVersion, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (w.lbAppVersion)
            w.lbAppVersion->setText(QStringLiteral("App-Version:"));
        w.ShowMenu(true);
        emit w.lbMenu->itemClicked(w.lbItemInfo);
        EXPECT_EQ(w.lbAppVersion->text(), QStringLiteral("Viewer-Version: 1.6.0.0 "));
        EXPECT_EQ(w.TabControl->currentWidget(), w.tabInfo);
        EXPECT_TRUE(w.memLizenzInfo->toPlainText().startsWith(QStringLiteral("FTP Tavoren – Anzeigetafel")));
        EXPECT_EQ(w.imageVesmar->pixmap().height(), 96);
        EXPECT_FALSE(w.lbMenu->isVisible());
        EXPECT_DOUBLE_EQ(pageOpacity(w), 1.0);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(200, 10),
                            w.Rectangle8->mapToGlobal(QPointF(200, 10)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.Rectangle8, &release);
        EXPECT_EQ(w.TabControl->currentWidget(), w.tabDaten);
    }
}

TEST_F(BoardTest, PrivacyButtonOpensThePrivacyStatement)
{
    TTavorenDlg& w = createWindow();
    w.lbItemInfoClick();
    w.btLinkDatenschutz->click();
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls.front().toString(), TTavorenDlg::kPrivacyUrl);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BoardTest, CloseRowClosesTheWindow)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    w.ShowMenu(true);
    emit w.lbMenu->itemClicked(w.lbItemClose);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(BoardTest, KioskOffersNoWayOutOfTheBoard)
{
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
        if (kiosk != w.ftpData().Kiosk) {
            setKiosk(kiosk);
            w.ReloadSettings();
            ASSERT_EQ(w.ftpData().Kiosk, kiosk);
        }
        w.ShowMenu(true);
        EXPECT_EQ(w.lbItemClose->isHidden(), kiosk);
        EXPECT_FALSE(w.lbItemEinstellung->isHidden());
        EXPECT_FALSE(w.lbItemInfo->isHidden());
        emit w.lbMenu->itemClicked(w.lbItemInfo);
        ASSERT_EQ(w.TabControl->currentWidget(), w.tabInfo);
        EXPECT_EQ(w.btLinkDatenschutz->isVisible(), !kiosk);
        EXPECT_EQ(w.lbDatenschutz->isVisible(), kiosk);
        EXPECT_EQ(w.lbDatenschutz->text(),
                  QStringLiteral("Datenschutzerklärung: ") + TTavorenDlg::kPrivacyUrl);
        EXPECT_EQ(w.lbDatenschutz->textFormat(), Qt::PlainText);
        // Even when reached some other way, neither leads out.
        w.btLinkDatenschutzClick();
        EXPECT_EQ(openedUrls.size(), kiosk ? 0 : 1);
        openedUrls.clear();
        w.Rectangle8Click();
        if (kiosk) {
            w.lbItemCloseClick();
            EXPECT_TRUE(w.isVisible());
        }
    }
}

TEST_F(BoardTest, ConfirmingWhileStoppedSavesTheTypedValuesAndStartsNothing)
{
    TTavorenDlg& w = createWindow();
    w.ShowMenu(true);
    emit w.lbMenu->itemClicked(w.lbItemEinstellung);
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edFtpServer->setText(QStringLiteral("  ftp.example.org "));
    dialog->edFtpBenutzer->setText(QStringLiteral("pilot"));
    dialog->edFtpPasswort->setText(QStringLiteral("geheim"));
    dialog->SpinBoxFtpIntervall->setValue(5);
    dialog->SpinBoxScrollIntervall->setValue(60);
    dialog->btOk->click();
    settle();

    EXPECT_EQ(w.ftpData().FtpUrl, QStringLiteral("  ftp.example.org ")) << "typed text is kept untrimmed";
    EXPECT_EQ(storedSettings().FtpUrl, QStringLiteral("  ftp.example.org "));
    EXPECT_EQ(storedSettings().FtpIntervall, 5);
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 5 * 60 * 1000);
    EXPECT_EQ(w.Scrolltimer->interval(), 60);
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_TRUE(w.imageStart->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BoardTest, SavingThatFailsIsReportedAndTheTypedValuesStayInForce)
{
    // A folder where the database file belongs: the store cannot open it.
    ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("Viewer_Einstellungen.db")));
    TTavorenDlg& w = createWindow();
    ASSERT_TRUE(messages.isEmpty()) << "start-up stays silent";
    w.ShowMenu(true);
    emit w.lbMenu->itemClicked(w.lbItemEinstellung);
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edFtpServer->setText(QStringLiteral("ftp.example.org"));
    dialog->edFtpPasswort->setText(QStringLiteral("geheim")); // a new server needs its password
    dialog->SpinBoxFtpIntervall->setValue(7);
    dialog->btOk->click();
    settle();

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("konnten nicht gespeichert werden")))
        << messages.front().toStdString();
    EXPECT_EQ(w.ftpData().FtpUrl, QStringLiteral("ftp.example.org"));
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 7 * 60 * 1000);
}

TEST_F(BoardTest, ReleasingTheSplitterStoresTheHeightForTheNextStart)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    const int total = w.Splitter1->sizes().value(0) + w.Splitter1->sizes().value(1);
    w.Splitter1->setSizes({305, total - 305});
    settle();
    ASSERT_EQ(w.pFlugleiter->height(), 305);
    QSplitterHandle* handle = w.Splitter1->handle(1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), handle->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    EXPECT_FLOAT_EQ(w.ftpData().pFlugleiterHeight, 305.0f);
    EXPECT_EQ(w.lvFlugleiter->height(), 264) << "re-aligned to whole rows";
    EXPECT_FLOAT_EQ(storedSettings().pFlugleiterHeight, 305.0f);

    createWindow();
    showWindow();
    EXPECT_EQ(window->pFlugleiter->height(), 305);
}

class SettingsWhileRunningTest : public ServerBoardTest
{
protected:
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
        w.lbItemEinstellungClick();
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
    EXPECT_EQ(w.Scrolltimer->interval(), 35);
    EXPECT_EQ(w.ScrolltimerFlugleiter->interval(), 100);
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
    dialog->edFtpPasswort->setText(QStringLiteral("   "));
    dialog->btOk->click();
    settle();

    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_FALSE(w.imageStart->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(w.lvEintraege->RowCount(), 1);
}
