/*
 * Checks the board window right after it is created, before any server takes part. It covers the
 * idle state without complete connection data, the title, the header rows and the working folder.
 * It also covers the place of the button panel and how stored intervals and panel heights are
 * applied. Each case stores its settings, creates a fresh window and inspects its widgets
 * directly.
 */
#include "AppTestSupport.h"
#include "app/BoardColumns.h"
#include "app/BoardListView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of the table below: a trace name and the three connection fields, where an empty QString
// means the value is not stored.
struct IncompleteCase
{
    const char* name;
    QString server;
    QString user;
    QString password;
};

} // namespace

// Without complete connection data the board starts idle and silent.
TEST_F(BoardTest, StartsIdleWithoutCompleteConnectionData)
{
    const std::vector<IncompleteCase> cases = {
        {"nothing stored", {}, {}, {}},
        {"password of blanks", QStringLiteral("127.0.0.1"), QStringLiteral("pilot"), QStringLiteral("   ")},
        {"no user", QStringLiteral("127.0.0.1"), QString(), QStringLiteral("geheim")},
    };
    for (const IncompleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFtpDataRec settings;
        settings.FtpUrl = c.server;
        settings.FtpBenutzername = c.user;
        settings.FtpPasswort = c.password;
        provision(settings);
        TTavorenDlg& w = createWindow();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(anyTimerActive(w));
        EXPECT_TRUE(w.imageStart->isEnabled());
        EXPECT_FALSE(w.lbKeinVerz->isVisibleTo(&w));
        EXPECT_FALSE(w.isMenuVisible());
        // At start the countdown label has no trailing space; after a date change it has one.
        EXPECT_EQ(w.lbInfo->text(), QStringLiteral("Countdown:"));
        EXPECT_EQ(w.TabControl->currentWidget(), w.tabDaten);
        EXPECT_EQ(w.lvEintraege->RowCount(), 0);
        EXPECT_EQ(w.lvFlugleiter->RowCount(), 0);
    }
}

TEST_F(BoardTest, WindowShowsVersionHeadersAndCreatesTheWorkingFolder)
{
    TTavorenDlg& w = createWindow();
    // The version is a build macro pasted into the literal, and the title ends with a space.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("FTP Tavoren Version: " TAVOREN_PROJECT_VERSION " "));
    EXPECT_TRUE(QFileInfo(QDir(workDir.path()).filePath(QStringLiteral("tmp"))).isDir());
    // The tab bar stays hidden, so the user cannot switch tabs.
    EXPECT_FALSE(w.TabControl->tabBar()->isVisibleTo(&w));
    // Each header is a list of one row whose cells hold the column names.
    ASSERT_EQ(w.ListViewHeaderFlugleiter->RowCount(), 1);
    ASSERT_EQ(w.ListViewHeaderPiloten->RowCount(), 1);
    const std::vector<std::pair<QString, QString>> flugleiterHeader = {
        {BoardColumn::Nr, BoardColumn::Nr},
        {BoardColumn::Flugleiter, BoardColumn::Flugleiter},
        {BoardColumn::Bemerkung, BoardColumn::Bemerkung},
        {BoardColumn::Start, BoardColumn::Start},
        {BoardColumn::Strich, QStringLiteral("-")},
        {BoardColumn::Ende, BoardColumn::Ende}};
    for (const auto& [object, text] : flugleiterHeader)
        EXPECT_EQ(w.ListViewHeaderFlugleiter->GetItemText(0, object), text) << object.toStdString();
    EXPECT_EQ(w.ListViewHeaderPiloten->GetItemText(0, BoardColumn::Pilot), BoardColumn::Pilot);
    EXPECT_EQ(w.ListViewHeaderPiloten->GetItemText(0, BoardColumn::Modell), BoardColumn::Modell);
    // The pilots header leaves the remark column blank, though the directors header names it.
    EXPECT_EQ(w.ListViewHeaderPiloten->GetItemText(0, BoardColumn::Bemerkung), QString());
}

TEST_F(BoardTest, ButtonPanelKeepsItsPlacesWhetherTheNoDataNoticeShowsOrNot)
{
    TTavorenDlg& w = createWindow();
    showWindow();
    const auto expectPlaces = [&w] {
        // Both buttons sit 10 pixels from their edge; right() is the last pixel inside the button,
        // hence the width − 1.
        EXPECT_EQ(w.imageStart->geometry().left(), 10);
        EXPECT_EQ(w.Panel1->width() - 1 - w.btMenu->geometry().right(), 10)
            << "menu button at the right edge";
    };
    ASSERT_FALSE(w.lbKeinVerz->isVisible());
    expectPlaces();
    // Showing the notice must not move either button.
    w.lbKeinVerz->show();
    settle();
    expectPlaces();
}

TEST_F(BoardTest, StartWithoutCompleteDataAsksForTheConnectionData)
{
    TTavorenDlg& w = createWindow();
    w.imageStart->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Geben Sie zuerst die vollständigen FTP Daten ein!")});
    EXPECT_TRUE(w.imageStart->isEnabled());
    EXPECT_FALSE(anyTimerActive(w));
}

TEST_F(BoardTest, IntervalsComeFromTheSettingsExceptTheFlightDirectorsScrollSpeed)
{
    TFtpDataRec settings;
    settings.FtpIntervall = 3;
    settings.ScrollIntervall = 40;
    provision(settings);
    TTavorenDlg& w = createWindow();
    // Worked: 3 minutes become 3 × 60 × 1000 = 180000 ms.
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 3 * 60 * 1000);
    EXPECT_EQ(w.Scrolltimer->interval(), 40);
    // The directors list scrolls every 100 ms whatever is stored.
    EXPECT_EQ(w.ScrolltimerFlugleiter->interval(), 100);
}

TEST_F(BoardTest, FetchIntervalsOfADayOrMoreCountAsTheDefault)
{
    // 40,000 minutes as milliseconds would overflow a timer's int; anything from
    // a day on would show a countdown beyond "23:59:59".
    struct Case
    {
        std::int32_t minutes;
        int milliseconds;
    };
    // Worked: 1439 minutes, the largest accepted, give 86,340,000 ms; 1440 minutes (a full day)
    // and anything above fall back to 2 minutes, 120,000 ms.
    const Case cases[] = {
        {1439, 1439 * 60 * 1000}, {1440, 2 * 60 * 1000}, {40000, 2 * 60 * 1000}, {99999999, 2 * 60 * 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        TFtpDataRec settings;
        settings.FtpIntervall = c.minutes;
        provision(settings);
        TTavorenDlg& w = createWindow();
        EXPECT_EQ(w.scheduler().fetchIntervalMs(), c.milliseconds);
    }
}

// The lists always show whole rows, whatever height the panel has.
TEST_F(BoardTest, StoredPanelHeightIsUsedAndListsShowWholeRows)
{
    for (const int panelHeight : {220, 250, 301}) {
        SCOPED_TRACE(panelHeight);
        TFtpDataRec settings;
        settings.pFlugleiterHeight = static_cast<float>(panelHeight);
        provision(settings);
        TTavorenDlg& w = createWindow();
        showWindow();
        EXPECT_EQ(w.pFlugleiter->height(), panelHeight);
        // Integer division rounds the panel height down to whole rows, so any remainder of the
        // panel stays unused.
        EXPECT_EQ(w.lvFlugleiter->height(), panelHeight / TTavorenDlg::kRowHeight * TTavorenDlg::kRowHeight);
        EXPECT_EQ(w.lvEintraege->height() % TTavorenDlg::kRowHeight, 0);
        EXPECT_GT(w.lvEintraege->height(), 0);
    }
}
