#include "AppTestSupport.h"
#include "app/BoardColumns.h"
#include "app/BoardListView.h"
#include "app/BoardSplitter.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "settings/EinstellungenDB.h"

#include <QDate>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

namespace {

TDateTime at(int hour, int minute)
{
    return DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(hour, minute));
}

std::unique_ptr<TOrnakEintrag> entry(const QString& pilot, TDateTime start, TDateTime ende = 0)
{
    auto e = std::make_unique<TOrnakEintrag>();
    e->Pilot = pilot;
    e->Start = start;
    e->Ende = ende;
    e->setModellbezeichnung(QStringLiteral("Modell ") + pilot);
    return e;
}

} // namespace

class BoardScrollTest : public BoardTest
{
protected:
    // A shown board with the given pixel step and `extra` pilot rows more than fit.
    TTavorenDlg& boardWithPilots(int pixelStep, int extra)
    {
        TFtpDataRec settings;
        settings.PixelStep = pixelStep;
        provision(settings);
        TTavorenDlg& w = createWindow();
        showWindow();
        const int fitting = w.lvEintraege->height() / TTavorenDlg::kRowHeight;
        for (int i = 0; i < fitting + extra; ++i)
            w.eintraege().Add(entry(QStringLiteral("Pilot %1").arg(i + 1), at(8, i)));
        w.FillListViews();
        w.UpdateListLayout();
        settle();
        return w;
    }
};

TEST(ZeitAsString, ShowsHoursAndMinutesOnlyForATimeOfDay)
{
    TRegionalFormat::setCurrent(TRegionalFormat::german());
    struct Case
    {
        const char* name;
        TDateTime value;
        QString text;
    };
    const std::vector<Case> cases = {
        {"not set", 0, QString()},
        {"date without time", DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(0, 0)), QString()},
        {"afternoon", at(14, 30), QStringLiteral("14:30")},
        {"one minute past midnight", at(0, 1), QStringLiteral("00:01")},
        {"late evening", at(23, 59), QStringLiteral("23:59")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TTavorenDlg::ZeitAsString(c.value), c.text);
    }
}

TEST_F(BoardTest, FillListViewsNumbersRowsAndPutsRemarksOnOneLine)
{
    TTavorenDlg& w = createWindow();
    const std::vector<std::pair<QString, QString>> remarks = {
        {QStringLiteral("Nord\r\nSüd"), QStringLiteral("Nord Süd")},
        {QStringLiteral("Nord\nSüd"), QStringLiteral("Nord Süd")},
        {QStringLiteral("Nord\rSüd"), QStringLiteral("NordSüd")},
    };
    for (const auto& [remark, shown] : remarks) {
        auto director = entry(QStringLiteral("Leiter"), at(9, 0), at(12, 15));
        director->istFlugleiter = true;
        director->Notizen = remark;
        w.flugleiter().Add(std::move(director));
    }
    w.eintraege().Add(entry(QStringLiteral("Anna"), at(14, 30)));
    w.FillListViews();

    EXPECT_EQ(
        columnTexts(w.lvFlugleiter, BoardColumn::Bemerkung),
        (QStringList{QStringLiteral("Nord Süd"), QStringLiteral("Nord Süd"), QStringLiteral("NordSüd")}));
    EXPECT_EQ(columnTexts(w.lvFlugleiter, BoardColumn::Nr),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(w.lvFlugleiter->GetItemText(0, BoardColumn::Ende), QStringLiteral("12:15"));
    EXPECT_EQ(w.lvFlugleiter->Tag(2), 2);
    ASSERT_EQ(w.lvEintraege->RowCount(), 1);
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Pilot), QStringLiteral("Anna"));
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Modell), QStringLiteral("Modell Anna"));
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Start), QStringLiteral("14:30"));
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Strich), QStringLiteral("-"));
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Ende), QString());

    // A second fill replaces the rows instead of adding to them.
    w.FillListViews();
    EXPECT_EQ(w.lvFlugleiter->RowCount(), 3);
    EXPECT_EQ(w.lvEintraege->RowCount(), 1);
}

TEST_F(BoardScrollTest, ListThatExactlyFitsDoesNotScrollOneMoreRowDoes)
{
    TTavorenDlg& w = boardWithPilots(1, 0);
    EXPECT_EQ(w.lvEintraege->RowCount() * TTavorenDlg::kRowHeight, w.lvEintraege->height());
    EXPECT_FALSE(w.NeedsScrolling(w.lvEintraege));
    EXPECT_FALSE(w.Scrolltimer->isActive());
    w.DoScrolltimer();
    EXPECT_EQ(w.lvEintraege->scrollPosition(), 0);

    w.eintraege().Add(entry(QStringLiteral("Zusatz"), at(7, 0)));
    w.FillListViews();
    w.UpdateListLayout();
    EXPECT_TRUE(w.NeedsScrolling(w.lvEintraege));
    EXPECT_TRUE(w.Scrolltimer->isActive());
}

TEST_F(BoardScrollTest, RowRotatesOnceItHasLeftTheViewAndNumbersTravelWithIt)
{
    TTavorenDlg& w = boardWithPilots(1, 2);
    const int rows = w.lvEintraege->RowCount();
    for (int tick = 1; tick <= 42; ++tick)
        w.DoScrolltimer();
    EXPECT_EQ(w.lvEintraege->scrollPosition(), 42);
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));

    w.DoScrolltimer(); // 43 > 42: the top row goes to the bottom
    EXPECT_EQ(w.lvEintraege->scrollPosition(), 0);
    EXPECT_EQ(w.scrollOffsetEintraege(), 0);
    EXPECT_EQ(w.lvEintraege->RowCount(), rows);
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QStringLiteral("2"));
    EXPECT_EQ(w.lvEintraege->GetItemText(rows - 1, BoardColumn::Nr), QStringLiteral("1"));
    EXPECT_EQ(w.lvEintraege->GetItemText(rows - 1, BoardColumn::Pilot), QStringLiteral("Pilot 1"));
    EXPECT_EQ(w.lvEintraege->GetItemText(rows - 1, BoardColumn::Strich), QStringLiteral("-"));
    EXPECT_EQ(w.lvEintraege->Tag(rows - 1), 0);
}

TEST_F(BoardScrollTest, PixelStepZeroNeverMovesStepFortyThreeRotatesEveryTick)
{
    {
        SCOPED_TRACE("step 0");
        TTavorenDlg& w = boardWithPilots(0, 3);
        EXPECT_TRUE(w.Scrolltimer->isActive());
        for (int tick = 0; tick < 100; ++tick)
            w.DoScrolltimer();
        EXPECT_EQ(w.lvEintraege->scrollPosition(), 0);
        EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));
    }
    {
        SCOPED_TRACE("step 43");
        TTavorenDlg& w = boardWithPilots(43, 3);
        const int rows = w.lvEintraege->RowCount();
        for (int tick = 1; tick <= rows + 4; ++tick) {
            w.DoScrolltimer();
            EXPECT_EQ(w.lvEintraege->scrollPosition(), 0);
            EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QString::number(tick % rows + 1));
        }
    }
}

TEST_F(BoardScrollTest, ExtremePixelStepsNeitherOverflowNorRunBackwards)
{
    {
        SCOPED_TRACE("largest step");
        TTavorenDlg& w = boardWithPilots(std::numeric_limits<int>::max(), 3);
        for (int tick = 1; tick <= 3; ++tick) {
            w.DoScrolltimer();
            EXPECT_EQ(w.scrollOffsetEintraege(), 0);
            EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QString::number(tick + 1));
        }
    }
    {
        SCOPED_TRACE("negative step");
        TTavorenDlg& w = boardWithPilots(-7, 3);
        for (int tick = 0; tick < 10; ++tick)
            w.DoScrolltimer();
        EXPECT_EQ(w.scrollOffsetEintraege(), 0);
        EXPECT_EQ(w.lvEintraege->scrollPosition(), 0);
        EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));
    }
}

TEST_F(BoardScrollTest, FlightDirectorListScrollsWithItsOwnOffset)
{
    TTavorenDlg& w = boardWithPilots(43, 0);
    const int fitting = w.lvFlugleiter->height() / TTavorenDlg::kRowHeight;
    for (int i = 0; i < fitting + 1; ++i) {
        auto director = entry(QStringLiteral("Leiter %1").arg(i + 1), at(9, i));
        director->istFlugleiter = true;
        w.flugleiter().Add(std::move(director));
    }
    w.FillListViews();
    w.UpdateListLayout();
    EXPECT_TRUE(w.ScrolltimerFlugleiter->isActive());
    EXPECT_FALSE(w.Scrolltimer->isActive()) << "the pilots still fit";
    w.ScrolltimerFlugleiterTimer();
    EXPECT_EQ(w.lvFlugleiter->GetItemText(0, BoardColumn::Flugleiter), QStringLiteral("Leiter 2"));
    EXPECT_EQ(w.lvEintraege->GetItemText(0, BoardColumn::Pilot), QStringLiteral("Pilot 1"));
}

// Each list takes the end time from its own entry list and finds the row by its tag
// wherever rotation has put it; afterwards its own timer follows whether it overflows.
TEST_F(BoardScrollTest, UpdateEndeFindsARotatedRowByItsTag)
{
    for (const bool directors : {false, true}) {
        for (const bool overflowing : {true, false}) {
            SCOPED_TRACE(std::string(directors ? "flight directors" : "pilots") +
                         (overflowing ? ", overflowing" : ", fitting"));
            TTavorenDlg& w = boardWithPilots(43, 0);
            TBoardListView* list = directors ? w.lvFlugleiter : w.lvEintraege;
            QTimer* timer = directors ? w.ScrolltimerFlugleiter : w.Scrolltimer;
            TListOfEintraege& entries = directors ? w.flugleiter() : w.eintraege();
            entries.Clear();
            const int rows = list->height() / TTavorenDlg::kRowHeight + (overflowing ? 2 : 0);
            for (int i = 0; i < rows; ++i) {
                auto e = entry(QStringLiteral("Person %1").arg(i + 1), at(8, i));
                e->istFlugleiter = directors;
                entries.Add(std::move(e));
            }
            w.FillListViews();
            list->MoveFirstRowToEnd();
            list->MoveFirstRowToEnd(); // rows of entries 0 and 1 are now at the bottom
            ASSERT_EQ(list->Tag(rows - 1), 1);
            // The other list is the wrong place to look: its entry 1 has no end time.
            entries.Items(1).Ende = at(10, 45);
            timer->start();
            w.UpdateEnde(1, list);
            EXPECT_EQ(list->GetItemText(rows - 1, BoardColumn::Ende), QStringLiteral("10:45"));
            EXPECT_EQ(columnTexts(list, BoardColumn::Ende).count(QString()), rows - 1);
            EXPECT_EQ(timer->isActive(), overflowing);
        }
    }
}

TEST_F(BoardScrollTest, ResizeAfterStopMakesAnOverflowingListScrollAgain)
{
    TTavorenDlg& w = boardWithPilots(1, 1);
    w.StopTimers();
    ASSERT_FALSE(w.Scrolltimer->isActive());
    w.resize(w.width(), w.height() - 50);
    settle();
    EXPECT_EQ(w.lvEintraege->height() % TTavorenDlg::kRowHeight, 0);
    EXPECT_TRUE(w.Scrolltimer->isActive());
}

// The splitter, like a resize, re-decides the lists without looking at the
// cycle: after Stop an overflowing list moves again, but nothing is fetched.
TEST_F(BoardScrollTest, SplitterReleasedAfterStopStoresTheHeightAndMovesAnOverflowingList)
{
    TTavorenDlg& w = boardWithPilots(1, 1);
    w.imageStopClick();
    ASSERT_FALSE(anyTimerActive(w));
    const QList<int> sizes = w.Splitter1->sizes();
    w.Splitter1->setSizes({300, sizes[0] + sizes[1] - 300});
    settle();
    w.Splitter1MouseUp();
    EXPECT_EQ(w.pFlugleiter->height(), 300);
    EXPECT_FLOAT_EQ(w.ftpData().pFlugleiterHeight, 300.0f);
    TFtpDataRec stored;
    TViewerDBManager().LoadEinstellungen(stored);
    EXPECT_FLOAT_EQ(stored.pFlugleiterHeight, 300.0f);
    EXPECT_EQ(w.lvEintraege->height() % TTavorenDlg::kRowHeight, 0);
    EXPECT_TRUE(w.NeedsScrolling(w.lvEintraege));
    EXPECT_TRUE(w.Scrolltimer->isActive());
    EXPECT_FALSE(w.scheduler().nextFetch().isValid());
    EXPECT_FALSE((w.scheduler().isRunning() && !w.scheduler().isPaused()));
    EXPECT_TRUE(w.imageStart->isEnabled());
}
