/*
 * Tests of the board's two row lists: how entries become rows, and how a list taller than its
 * widget scrolls and rotates. Entries are built on one fixed day. BoardScrollTest saves a pixel
 * step, shows the window and adds enough pilot entries to fill the pilots list plus a chosen
 * surplus. The tests call scrollOnce by hand instead of waiting for a timer. They then follow
 * scrollPosition, scrollOffset and the Nr column to see when the top row moves to the end. Other
 * cases cover time text, remark line breaks, refilling, end times found by row tag, and re-layout
 * after resize or splitter release.
 */
#include "AppTestSupport.h"
#include "board/BoardColumns.h"
#include "board/BoardListView.h"
#include "board/BoardSplitter.h"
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

// All entries share one date, so only the hour and minute differ between them.
TDateTime at(int hour, int minute)
{
    return DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(hour, minute));
}

// ende defaults to 0, which ZeitAsString turns into an empty string, so such a row shows no end
// time.
std::unique_ptr<TOrnakEintrag> entry(const QString& pilot, TDateTime start, TDateTime ende = 0)
{
    auto e = std::make_unique<TOrnakEintrag>();
    e->Pilot = pilot;
    e->Start = start;
    e->Ende = ende;
    // The model name is derived from the pilot so the Modell column can be predicted from the name
    // alone.
    e->setModellbezeichnung(QStringLiteral("Modell ") + pilot);
    return e;
}

} // namespace

// Fixture that sizes the pilots list from the window's real height before filling it, so "fits"
// and "overflows" hold whatever the screen size.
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
        // Whole rows only: a list 10 rows high takes 10 + extra entries.
        const int fitting = w.board().pilots().rows()->height() / TScrollingList::kRowHeight;
        for (int i = 0; i < fitting + extra; ++i)
            w.scheduler().core().aktuelleEintraege().Add(
                entry(QStringLiteral("Pilot %1").arg(i + 1), at(8, i)));
        // showDay fills the rows, updateListLayout then decides whether each list scrolls, and
        // settle processes the resulting events.
        w.showDay();
        w.board().updateListLayout();
        settle();
        return w;
    }
};

// A value whose time part is midnight counts as a date without time and shows empty, like 0, while
// 00:01 already shows.
TEST(ZeitAsString, ShowsHoursAndMinutesOnlyForATimeOfDay)
{
    // The expected texts assume the German regional format, so it is set before any case runs.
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
        EXPECT_EQ(BoardRows::ZeitAsString(c.value), c.text);
    }
}

// CR LF and LF each become one space, while a lone CR is dropped, giving "NordSüd".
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
        w.scheduler().core().aktuelleFlugleiter().Add(std::move(director));
    }
    w.scheduler().core().aktuelleEintraege().Add(entry(QStringLiteral("Anna"), at(14, 30)));
    w.showDay();

    EXPECT_EQ(
        columnTexts(w.board().directors().rows(), BoardColumn::Bemerkung),
        (QStringList{QStringLiteral("Nord Süd"), QStringLiteral("Nord Süd"), QStringLiteral("NordSüd")}));
    EXPECT_EQ(columnTexts(w.board().directors().rows(), BoardColumn::Nr),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(w.board().directors().rows()->GetItemText(0, BoardColumn::Ende), QStringLiteral("12:15"));
    // Tag holds the entry's index in its source list (the third director has tag 2); later tests
    // find rotated rows by it.
    EXPECT_EQ(w.board().directors().rows()->Tag(2), 2);
    ASSERT_EQ(w.board().pilots().rows()->RowCount(), 1);
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Pilot), QStringLiteral("Anna"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Modell), QStringLiteral("Modell Anna"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Start), QStringLiteral("14:30"));
    // An entry with a start time shows "-" in the Strich column even when it has no end time yet.
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Strich), QStringLiteral("-"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Ende), QString());

    // A second fill replaces the rows instead of adding to them.
    w.showDay();
    EXPECT_EQ(w.board().directors().rows()->RowCount(), 3);
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 1);
}

TEST_F(BoardScrollTest, ListThatExactlyFitsDoesNotScrollOneMoreRowDoes)
{
    TTavorenDlg& w = boardWithPilots(1, 0);
    // Exact fit: the row count times kRowHeight equals the list height, with nothing left over.
    EXPECT_EQ(w.board().pilots().rows()->RowCount() * TScrollingList::kRowHeight,
              w.board().pilots().rows()->height());
    EXPECT_FALSE(w.board().pilots().needsScrolling());
    EXPECT_FALSE(w.board().pilots().isScrolling());
    // On a list that does not scroll, a manual tick leaves the position at 0.
    w.board().pilots().scrollOnce();
    EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 0);

    // An entry at 07:00 adds one row beyond the fit, and the re-layout must then start scrolling.
    w.scheduler().core().aktuelleEintraege().Add(entry(QStringLiteral("Zusatz"), at(7, 0)));
    w.showDay();
    w.board().updateListLayout();
    EXPECT_TRUE(w.board().pilots().needsScrolling());
    EXPECT_TRUE(w.board().pilots().isScrolling());
}

TEST_F(BoardScrollTest, RowRotatesOnceItHasLeftTheViewAndNumbersTravelWithIt)
{
    TTavorenDlg& w = boardWithPilots(1, 2);
    const int rows = w.board().pilots().rows()->RowCount();
    // With step 1 each tick moves one pixel, and up to position 42 the first row stays first.
    for (int tick = 1; tick <= 42; ++tick)
        w.board().pilots().scrollOnce();
    EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 42);
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));

    w.board().pilots().scrollOnce(); // 43 > 42: the top row goes to the bottom
    EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 0);
    EXPECT_EQ(w.board().pilots().scrollOffset(), 0);
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), rows);
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr), QStringLiteral("2"));
    // Rotation moves the whole row, so its number "1" and its Strich go to the bottom with it.
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(rows - 1, BoardColumn::Nr), QStringLiteral("1"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(rows - 1, BoardColumn::Pilot),
              QStringLiteral("Pilot 1"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(rows - 1, BoardColumn::Strich), QStringLiteral("-"));
    // The tag also moves with the row: entry 0 is now found on the last row.
    EXPECT_EQ(w.board().pilots().rows()->Tag(rows - 1), 0);
}

TEST_F(BoardScrollTest, PixelStepZeroNeverMovesStepFortyThreeRotatesEveryTick)
{
    {
        SCOPED_TRACE("step 0");
        // Step 0 still counts as scrolling, yet a hundred ticks never change the position or the
        // order.
        TTavorenDlg& w = boardWithPilots(0, 3);
        EXPECT_TRUE(w.board().pilots().isScrolling());
        for (int tick = 0; tick < 100; ++tick)
            w.board().pilots().scrollOnce();
        EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 0);
        EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));
    }
    {
        SCOPED_TRACE("step 43");
        TTavorenDlg& w = boardWithPilots(43, 3);
        const int rows = w.board().pilots().rows()->RowCount();
        // Step 43 passes the 42 limit on every tick, so each tick rotates one row and the position
        // stays 0.
        for (int tick = 1; tick <= rows + 4; ++tick) {
            w.board().pilots().scrollOnce();
            EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 0);
            EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr),
                      QString::number(tick % rows + 1));
        }
    }
}

TEST_F(BoardScrollTest, ExtremePixelStepsNeitherOverflowNorRunBackwards)
{
    {
        SCOPED_TRACE("largest step");
        // The largest int must not wrap negative when added to the offset: each tick rotates
        // exactly one row, so tick t shows t + 1.
        TTavorenDlg& w = boardWithPilots(std::numeric_limits<int>::max(), 3);
        for (int tick = 1; tick <= 3; ++tick) {
            w.board().pilots().scrollOnce();
            EXPECT_EQ(w.board().pilots().scrollOffset(), 0);
            EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr), QString::number(tick + 1));
        }
    }
    {
        SCOPED_TRACE("negative step");
        // A negative step is treated like zero: the list neither moves nor rotates backwards.
        TTavorenDlg& w = boardWithPilots(-7, 3);
        for (int tick = 0; tick < 10; ++tick)
            w.board().pilots().scrollOnce();
        EXPECT_EQ(w.board().pilots().scrollOffset(), 0);
        EXPECT_EQ(w.board().pilots().rows()->scrollPosition(), 0);
        EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr), QStringLiteral("1"));
    }
}

TEST_F(BoardScrollTest, FlightDirectorListScrollsWithItsOwnOffset)
{
    // Step 43 with no surplus pilots: the pilots list fits, and each directors tick rotates one
    // row.
    TTavorenDlg& w = boardWithPilots(43, 0);
    const int fitting = w.board().directors().rows()->height() / TScrollingList::kRowHeight;
    for (int i = 0; i < fitting + 1; ++i) {
        auto director = entry(QStringLiteral("Leiter %1").arg(i + 1), at(9, i));
        director->istFlugleiter = true;
        w.scheduler().core().aktuelleFlugleiter().Add(std::move(director));
    }
    w.showDay();
    w.board().updateListLayout();
    EXPECT_TRUE(w.board().directors().isScrolling());
    EXPECT_FALSE(w.board().pilots().isScrolling()) << "the pilots still fit";
    // One tick on the directors list rotates only that list, since each list keeps its own offset.
    w.board().directors().scrollOnce();
    EXPECT_EQ(w.board().directors().rows()->GetItemText(0, BoardColumn::Flugleiter),
              QStringLiteral("Leiter 2"));
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Pilot), QStringLiteral("Pilot 1"));
}

// Each list takes the end time from its own entry list and finds the row by its tag
// wherever rotation has put it; afterwards its own timer follows whether it overflows.
TEST_F(BoardScrollTest, UpdateEndeFindsARotatedRowByItsTag)
{
    for (const bool directors : {false, true}) {
        for (const bool overflowing : {true, false}) {
            SCOPED_TRACE(std::string(directors ? "flight directors" : "pilots") +
                         (overflowing ? ", overflowing" : ", fitting"));
            // Each of the four combinations gets a fresh window, and the list's entries are
            // cleared before exactly rows entries are added.
            TTavorenDlg& w = boardWithPilots(43, 0);
            TScrollingList& scrolling = directors ? w.board().directors() : w.board().pilots();
            TBoardListView* list = scrolling.rows();
            TListOfEintraege& entries = directors ? w.scheduler().core().aktuelleFlugleiter()
                                                  : w.scheduler().core().aktuelleEintraege();
            entries.Clear();
            // Two entries more than fit make the list overflow; none more makes it fit exactly.
            const int rows = list->height() / TScrollingList::kRowHeight + (overflowing ? 2 : 0);
            for (int i = 0; i < rows; ++i) {
                auto e = entry(QStringLiteral("Person %1").arg(i + 1), at(8, i));
                e->istFlugleiter = directors;
                entries.Add(std::move(e));
            }
            w.showDay();
            list->MoveFirstRowToEnd();
            list->MoveFirstRowToEnd(); // rows of entries 0 and 1 are now at the bottom
            ASSERT_EQ(list->Tag(rows - 1), 1);
            // The other list is the wrong place to look: its entry 1 has no end time.
            entries.Items(1).Ende = at(10, 45);
            // Scrolling is stopped first, so the final check shows that showEnde itself restarts
            // it on an overflowing list.
            scrolling.stopScrolling();
            BoardRows::showEnde(scrolling, entries, 1);
            EXPECT_EQ(list->GetItemText(rows - 1, BoardColumn::Ende), QStringLiteral("10:45"));
            // Only the one row receives an end time; every other row's Ende stays empty.
            EXPECT_EQ(columnTexts(list, BoardColumn::Ende).count(QString()), rows - 1);
            EXPECT_EQ(scrolling.isScrolling(), overflowing);
        }
    }
}

TEST_F(BoardScrollTest, ResizeAfterStopMakesAnOverflowingListScrollAgain)
{
    TTavorenDlg& w = boardWithPilots(1, 1);
    // Stop is applied to the board alone, then a 50-pixel shrink forces a re-layout.
    w.board().stopScrolling();
    ASSERT_FALSE(w.board().pilots().isScrolling());
    w.resize(w.width(), w.height() - 50);
    settle();
    // The re-layout trims the list to whole rows and restarts scrolling, since it still overflows.
    EXPECT_EQ(w.board().pilots().rows()->height() % TScrollingList::kRowHeight, 0);
    EXPECT_TRUE(w.board().pilots().isScrolling());
}

// The splitter, like a resize, re-decides the lists without looking at the
// cycle: after Stop an overflowing list moves again, but nothing is fetched.
TEST_F(BoardScrollTest, SplitterReleasedAfterStopStoresTheHeightAndMovesAnOverflowingList)
{
    TTavorenDlg& w = boardWithPilots(1, 1);
    named<QToolButton>(w, "imageStop")->click();
    ASSERT_FALSE(anyTimerActive(w));
    const QList<int> sizes = named<TBoardSplitter>(w, "Splitter1")->sizes();
    // The directors pane gets 300 pixels and the pilots pane the rest, so the total is unchanged.
    named<TBoardSplitter>(w, "Splitter1")->setSizes({300, sizes[0] + sizes[1] - 300});
    settle();
    // The release handler is called directly instead of through a mouse event.
    named<TBoardSplitter>(w, "Splitter1")->onHandleReleased();
    EXPECT_EQ(named<QWidget>(w, "pFlugleiter")->height(), 6 * 44 + 3)
        << "the whole rows of 300 px and the margin";
    // The requested 300 is kept, not the trimmed panel height, so a later start can align it
    // again.
    EXPECT_FLOAT_EQ(w.ftpData().pFlugleiterHeight, 300.0f);
    TFtpDataRec stored;
    TViewerDBManager().LoadEinstellungen(stored);
    EXPECT_FLOAT_EQ(stored.pFlugleiterHeight, 300.0f);
    EXPECT_EQ(w.board().pilots().rows()->height() % TScrollingList::kRowHeight, 0);
    EXPECT_TRUE(w.board().pilots().needsScrolling());
    EXPECT_TRUE(w.board().pilots().isScrolling());
    // No next fetch is scheduled, since the splitter re-layout does not restart the cycle.
    EXPECT_FALSE(w.scheduler().nextFetch().isValid());
    EXPECT_FALSE((w.scheduler().isRunning() && !w.scheduler().isPaused()));
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
}
