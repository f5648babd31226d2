/*
 * Tests for TBoardListView: item texts reached by text-object name, clamping of the scroll
 * position, moving the top row, and BeginUpdate/EndUpdate batching. Each test uses a list built by
 * makeList with 44 px rows.
 */
#include "BoardListView.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Counts paint events on the watched object and always lets them through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Two text objects, "Nr" 20 px wide and "Pilot" starting at 20; row i gets tag i and the Nr text
// i+1, and the list is shown with events handled so the viewport has its real size.
std::unique_ptr<TBoardListView> makeList(int rows, int visibleHeight)
{
    auto list = std::make_unique<TBoardListView>();
    TBoardTextObject nr;
    nr.name = QStringLiteral("Nr");
    nr.width = 20;
    TBoardTextObject name;
    name.name = QStringLiteral("Pilot");
    name.offset = 20;
    list->setTextObjects({nr, name});
    list->setRowHeight(44);
    list->resize(300, visibleHeight);
    for (int i = 0; i < rows; ++i) {
        const int row = list->AddRow();
        list->setTag(row, i);
        list->SetItemText(row, QStringLiteral("Nr"), QString::number(i + 1));
    }
    list->show();
    QApplication::processEvents();
    return list;
}

} // namespace

TEST(BoardListView, TextsExistOnlyForNamedObjects)
{
    auto list = makeList(1, 88);
    list->SetItemText(0, QStringLiteral("Pilot"), QStringLiteral("Anna"));
    // A name without a text object is ignored when set and reads back empty.
    list->SetItemText(0, QStringLiteral("Modell"), QStringLiteral("ignoriert"));
    EXPECT_EQ(list->GetItemText(0, QStringLiteral("Pilot")), QStringLiteral("Anna"));
    EXPECT_EQ(list->GetItemText(0, QStringLiteral("Modell")), QString());
    // With one row, row 1 is out of range.
    EXPECT_THROW(list->GetItemText(1, QStringLiteral("Pilot")), std::out_of_range);
}

TEST(BoardListView, ScrollPositionStaysWithinContent)
{
    auto list = makeList(5, 132); // 220 px of rows in 132 px: 88 px to scroll
    ASSERT_EQ(list->viewport()->height(), 132);
    EXPECT_EQ(list->maxScrollPosition(), 88);
    list->setScrollPosition(-5);
    EXPECT_EQ(list->scrollPosition(), 0);
    list->setScrollPosition(500);
    EXPECT_EQ(list->scrollPosition(), 88);
    list->DeleteRow(0); // 176 px of rows: the range shrinks and the position with it
    EXPECT_EQ(list->maxScrollPosition(), 44);
    EXPECT_EQ(list->scrollPosition(), 44);
}

TEST(BoardListView, MovingTheTopRowKeepsItsTagAndTexts)
{
    auto list = makeList(3, 88);
    // Tags 0, 1, 2 become 1, 2, 0.
    list->MoveFirstRowToEnd();
    EXPECT_EQ(columnTexts(list.get(), QStringLiteral("Nr")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(list->Tag(2), 0);
    EXPECT_EQ(list->Tag(0), 1);
}

TEST(BoardListView, BulkUpdateRepaintsOnceAtTheEnd)
{
    auto list = makeList(0, 132);
    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    list->BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        const int row = list->AddRow();
        list->SetItemText(row, QStringLiteral("Nr"), QString::number(i));
    }
    QApplication::processEvents();
    // Events were handled during the update, so any paint would have been counted.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(list->maxScrollPosition(), 0) << "the range waits for the end of the update";
    list->EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    // 50 rows of 44 px make 2200 px in a 132 px viewport: 2068 px to scroll.
    EXPECT_EQ(list->maxScrollPosition(), 50 * 44 - 132);
}
