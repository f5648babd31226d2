#include "board/ScrollingList.h"

#include "ListTexts.h"
#include "QtPrinters.h"
#include "board/BoardColumns.h"

#include <gtest/gtest.h>

namespace {

// A shown list of `rows` pilots in a panel `height` pixels high.
std::unique_ptr<TScrollingList> listOf(int rows, int height)
{
    auto list = std::make_unique<TScrollingList>(BoardColumnLayout::pilotenRows(),
                                                 BoardColumnLayout::pilotenHeader());
    for (int i = 0; i < rows; ++i)
        list->rows()->SetItemText(list->rows()->AddRow(), BoardColumn::Pilot,
                                  QStringLiteral("P%1").arg(i + 1));
    list->resize(400, height);
    list->show();
    return list;
}

} // namespace

// The panel keeps whole rows and at most the list's margin of 3 px below them.
TEST(ScrollingList, WholeRowsHeightLeavesNoStripBelowTheRows)
{
    const auto list = listOf(0, 300);
    struct Case
    {
        int room;
        int expected;
    };
    for (const Case& c :
         std::vector<Case>{{220, 220}, {222, 222}, {223, 223}, {250, 223}, {301, 267}, {43, 43}}) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(list->wholeRowsHeight(c.room), c.expected);
    }
    // Never below the panel's minimum: then the room stays as it is.
    list->setMinimumHeight(95);
    EXPECT_EQ(list->wholeRowsHeight(100), 100);
    EXPECT_EQ(list->wholeRowsHeight(140), 135);
    // Scaled rows and margin.
    list->setMinimumHeight(0);
    list->setScale(1.5);
    EXPECT_EQ(list->wholeRowsHeight(300), 4 * 66 + 5);
}

// A list moves exactly while its rows overflow, it may move, and it is not resting.
TEST(ScrollingList, MovesOnlyWhenItOverflowsAndMayMove)
{
    const auto fitting = listOf(3, 4 * TScrollingList::kRowHeight + 3);
    fitting->updateScrolling();
    EXPECT_FALSE(fitting->isScrolling());

    const auto overflowing = listOf(5, 4 * TScrollingList::kRowHeight + 3);
    EXPECT_TRUE(overflowing->needsScrolling());
    overflowing->updateScrolling();
    EXPECT_TRUE(overflowing->isScrolling());

    overflowing->setResting(true);
    EXPECT_FALSE(overflowing->isScrolling());
    overflowing->updateScrolling();
    EXPECT_FALSE(overflowing->isScrolling()) << "a resting board's lists stand still";
    overflowing->setResting(false);
    EXPECT_TRUE(overflowing->isScrolling());

    overflowing->setScrollInterval(0);
    EXPECT_FALSE(overflowing->isScrolling());
    overflowing->updateScrolling();
    EXPECT_FALSE(overflowing->isScrolling()) << "an interval of 0 would burn a core";

    // A new interval alone starts nothing.
    overflowing->setScrollInterval(40);
    EXPECT_FALSE(overflowing->isScrolling());
    overflowing->updateScrolling();
    EXPECT_TRUE(overflowing->isScrolling());
}

// Step by step up, and once the top row has left the view it goes to the bottom.
TEST(ScrollingList, TopRowGoesToTheBottomOnceItHasLeftTheView)
{
    const auto list = listOf(5, 4 * TScrollingList::kRowHeight + 3);
    list->setPixelStep(21);
    list->scrollOnce();
    list->scrollOnce();
    EXPECT_EQ(list->scrollOffset(), 42);
    EXPECT_EQ(columnTexts(list->rows(), BoardColumn::Pilot).first(), QStringLiteral("P1"));
    list->scrollOnce(); // 63 > 42
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(columnTexts(list->rows(), BoardColumn::Pilot),
              QStringList({QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
                           QStringLiteral("P5"), QStringLiteral("P1")}));
}
