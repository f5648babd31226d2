/*
 * Tests TBoardListView, a table whose columns are named text objects, for scrolling, row rotation,
 * bulk updates, scaling and elided text. makeList builds a small two-column list, and
 * makeBoardRows builds a five-column list filled inside one BeginUpdate/EndUpdate pair. The pixel
 * tests scroll with tick the way the board's timer does. They then compare the window's grabbed
 * pixels with a full repaint and with a list built fresh at the same position. Event filters on
 * the viewport count paint events or collect painted regions, and inkBox finds drawn text by its
 * colour distance from the bottom-right pixel.
 */
#include "board/BoardListView.h"

#include "ListTexts.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Counts paint events reaching the watched object; returning false passes every event on, so the
// viewport still paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Rows are 44 px high, with "Nr" from 0 to 20 and "Pilot" from 20. A nameWidth of -1 gives a Pilot
// column reaching the row's edge, which the ellipsis test relies on. Each row's tag is its index
// and its Nr text is index + 1, so moved rows can be told apart.
std::unique_ptr<TBoardListView> makeList(int rows, int visibleHeight, int nameWidth = -1)
{
    auto list = std::make_unique<TBoardListView>();
    TBoardTextObject nr;
    nr.name = QStringLiteral("Nr");
    nr.width = 20;
    TBoardTextObject name;
    name.name = QStringLiteral("Pilot");
    name.offset = 20;
    name.width = nameWidth;
    list->setTextObjects({nr, name});
    list->setRowHeight(44);
    list->resize(300, visibleHeight);
    for (int i = 0; i < rows; ++i) {
        const int row = list->AddRow();
        list->setTag(row, i);
        list->SetItemText(row, QStringLiteral("Nr"), QString::number(i + 1));
    }
    // Showing and processing events lets the viewport take its size before callers read heights or
    // scroll ranges.
    list->show();
    QApplication::processEvents();
    return list;
}

} // namespace

// Texts for names that are not text objects are dropped and read back as an empty string; row 1
// does not exist in a one-row list, so reading it throws.
TEST(BoardListView, TextsExistOnlyForNamedObjects)
{
    auto list = makeList(1, 88);
    list->SetItemText(0, QStringLiteral("Pilot"), QStringLiteral("Anna"));
    list->SetItemText(0, QStringLiteral("Modell"), QStringLiteral("ignoriert"));
    EXPECT_EQ(list->GetItemText(0, QStringLiteral("Pilot")), QStringLiteral("Anna"));
    EXPECT_EQ(list->GetItemText(0, QStringLiteral("Modell")), QString());
    EXPECT_THROW(list->GetItemText(1, QStringLiteral("Pilot")), std::out_of_range);
}

TEST(BoardListView, ScrollPositionStaysWithinContent)
{
    // The test also checks that the viewport keeps the full 132 px, so the scroll range comes out
    // at exactly 220 - 132.
    auto list = makeList(5, 132); // 220 px of rows in 132 px: 88 px to scroll
    ASSERT_EQ(list->viewport()->height(), 132);
    EXPECT_EQ(list->maxScrollPosition(), 88);
    list->setScrollPosition(-5);
    EXPECT_EQ(list->scrollPosition(), 0);
    list->setScrollPosition(500);
    EXPECT_EQ(list->scrollPosition(), 88);
    // Changing the row height makes the position clamp again: 5 × 35 = 175, and 175 - 132 = 43, so
    // the earlier 88 falls to 43.
    list->setRowHeight(35); // 175 px of rows: the range shrinks and the position with it
    EXPECT_EQ(list->maxScrollPosition(), 43);
    EXPECT_EQ(list->scrollPosition(), 43);
}

TEST(BoardListView, MovingTheTopRowKeepsItsTagAndTexts)
{
    auto list = makeList(3, 88);
    // After one rotation the Nr texts read 2, 3, 1 and tag 0 sits in row 2, so tags travel with
    // their rows' texts.
    list->MoveFirstRowToEnd();
    EXPECT_EQ(columnTexts(list.get(), QStringLiteral("Nr")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(list->Tag(2), 0);
    EXPECT_EQ(list->Tag(0), 1);
}

TEST(BoardListView, BulkUpdateRepaintsOnceAtTheEnd)
{
    // The list starts empty and already shown, so any paint counted later comes from the bulk
    // update.
    auto list = makeList(0, 132);
    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    list->BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        const int row = list->AddRow();
        list->SetItemText(row, QStringLiteral("Nr"), QString::number(i));
    }
    QApplication::processEvents();
    // Inside BeginUpdate nothing paints and the scroll range stays 0. After EndUpdate there is
    // exactly one paint and the range becomes 50 × 44 - 132 = 2068.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(list->maxScrollPosition(), 0) << "the range waits for the end of the update";
    list->EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(list->maxScrollPosition(), 50 * 44 - 132);
}

namespace {

// The rows of the pilot list as the board draws them: numbers, centred times,
// a bold name, a model, different sizes and colours.
std::unique_ptr<TBoardListView> makeBoardRows(int rows, int visibleHeight, bool show = true,
                                              qreal scale = 1.0)
{
    auto list = std::make_unique<TBoardListView>();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The Pilot and Modell columns reach x = 590 and 1050, beyond the 1033 px window. The Ende
    // column gets a colour but never a text.
    list->setTextObjects({{QStringLiteral("Nr"), 0, 20, 16, false, left, QColor()},
                          {QStringLiteral("Start"), 20, 50, 16, false, Qt::AlignCenter, QColor()},
                          {QStringLiteral("Ende"), 80, 50, 16, false, Qt::AlignCenter, QColor(Qt::darkGreen)},
                          {QStringLiteral("Pilot"), 140, 450, 20, true, left, QColor(Qt::red), 44},
                          {QStringLiteral("Modell"), 600, 450, 16, false, left, QColor()}});
    list->setRowHeight(44);
    // Scale is set before the resize and the filling, so every row is laid out at the final size.
    list->setScale(scale);
    list->resize(1033, visibleHeight);
    list->BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        const int row = list->AddRow();
        list->SetItemText(row, QStringLiteral("Nr"), QString::number(i + 1));
        // The start time is an unpadded hour from 8 to 17 and a two-digit minute: i = 0 gives
        // "8:00", i = 12 gives "10:12".
        list->SetItemText(row, QStringLiteral("Start"),
                          QStringLiteral("%1:%2").arg(8 + i % 10).arg(i % 60, 2, 10, QLatin1Char('0')));
        list->SetItemText(row, QStringLiteral("Pilot"), QStringLiteral("Jürgen Ölßner %1").arg(i));
        list->SetItemText(row, QStringLiteral("Modell"), QStringLiteral("Extra 330 / Kunstflug gj%1").arg(i));
    }
    list->EndUpdate();
    // With show false the caller can rotate and edit rows before the first paint.
    if (show) {
        list->show();
        QApplication::processEvents();
    }
    return list;
}

// What the window shows: the pixels the scrolled and painted strips left
// behind, not a fresh rendering.
QImage onScreen(TBoardListView* list)
{
    // Pending paints are processed first. The window is then grabbed through its screen, which
    // gives the pixels left behind by scrolling. Converting to RGB32 lets images compare pixel by
    // pixel whatever format the grab returns.
    QApplication::processEvents();
    return list->screen()->grabWindow(list->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the board's scroll timer does in one tick.
void tick(TBoardListView* list, int step)
{
    // Once the position passes rowHeight - 2 (42 for 44 px rows), the top row moves to the end and
    // the position returns to 0. With a step of 1 that happens every 43 ticks.
    list->setScrollPosition(list->scrollPosition() + step);
    if (list->scrollPosition() > list->rowHeight() - 2) {
        list->MoveFirstRowToEnd();
        list->setScrollPosition(0);
    }
    QApplication::processEvents();
}

// Unites the regions of every paint event since the caller last cleared region.
class PaintedRegion : public QObject
{
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

// Each case scrolls a 40-row list and may rename the pilot of row 4 at one tick. The grabbed
// pixels must then equal both a forced repaint and a list built fresh with the same rotations, the
// same rename and the same position.
TEST(BoardListViewPixels, ScrolledPixelsEqualAFullRepaint)
{
    struct Case
    {
        const char* name;
        int step;
        int ticks;
        int changeTextAtTick; // -1: none; else a visible row's name changes then
        qreal scale = 1.0;
    };
    const Case cases[] = {
        {"one_pixel_within_a_row", 1, 20, -1},         {"one_pixel_across_two_rotations", 1, 100, -1},
        {"seven_pixels_across_rotations", 7, 30, -1},  {"text_changes_while_scrolling", 7, 30, 9},
        {"scaled_up_across_rotations", 7, 30, 9, 1.8}, {"scaled_down_across_rotations", 3, 30, -1, 0.774},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = makeBoardRows(40, 300, true, c.scale);
        int rotations = 0;
        QString changedRowNr;
        for (int i = 0; i < c.ticks; ++i) {
            const QString firstBefore = list->GetItemText(0, QStringLiteral("Nr"));
            tick(list.get(), c.step);
            // A rotation shows up as a change of the top row's Nr; the bool adds as 0 or 1.
            rotations += list->GetItemText(0, QStringLiteral("Nr")) != firstBefore;
            if (i == c.changeTextAtTick) {
                list->SetItemText(4, QStringLiteral("Pilot"), QStringLiteral("Änne Weiß"));
                // The Nr is kept because the fresh list does all its rotations first, so the
                // renamed row's index there differs from 4.
                changedRowNr = list->GetItemText(4, QStringLiteral("Nr"));
            }
        }
        const QImage scrolled = onScreen(list.get());
        // update schedules a repaint of the whole viewport, which the next onScreen processes.
        list->viewport()->update();
        const QImage repainted = onScreen(list.get());

        // The same rows, put in place before the list is first shown: no
        // picture of an earlier text can be left in it.
        auto fresh = makeBoardRows(40, 300, false, c.scale);
        for (int r = 0; r < rotations; ++r)
            fresh->MoveFirstRowToEnd();
        for (int row = 0; row < fresh->RowCount(); ++row)
            if (fresh->GetItemText(row, QStringLiteral("Nr")) == changedRowNr)
                fresh->SetItemText(row, QStringLiteral("Pilot"), QStringLiteral("Änne Weiß"));
        fresh->show();
        QApplication::processEvents();
        // The position is set only after the first paint, so the fresh list also reaches it by
        // scrolling from 0.
        fresh->setScrollPosition(list->scrollPosition());
        const QImage direct = onScreen(fresh.get());

        ASSERT_FALSE(scrolled.isNull());
        EXPECT_EQ(scrolled.size(), QSize(1033, 300));
        // For example, a step of 1 over 100 ticks gives 100 / 43 = 2 rotations, as the case
        // "one_pixel_across_two_rotations" claims.
        EXPECT_EQ(rotations, c.step * c.ticks / (list->rowHeight() - 1))
            << "the case must scroll as far as its name says";
        EXPECT_TRUE(scrolled == repainted) << "position " << list->scrollPosition();
        EXPECT_TRUE(scrolled == direct) << "position " << list->scrollPosition();
    }
}

TEST(BoardListViewPixels, AScrollStepPaintsOnlyTheStripThatComesIntoView)
{
    for (const qreal scale : {1.0, 1.8}) {
        SCOPED_TRACE(scale);
        auto list = makeBoardRows(40, 300, true, scale);
        PaintedRegion painted;
        list->viewport()->installEventFilter(&painted);
        // rowHeight + 16 one-pixel ticks include at least one rotating tick, since a rotation
        // comes after rowHeight - 1 ticks.
        for (int i = 0; i < list->rowHeight() + 16; ++i) {
            painted.region = QRegion();
            const QString topBefore = list->GetItemText(0, QStringLiteral("Nr"));
            tick(list.get(), 1);
            SCOPED_TRACE(i);
            // The tick that rotates goes to position 43 and then on to the row's
            // end (44, or 0 after the rotation): two pixels.
            const int moved = list->GetItemText(0, QStringLiteral("Nr")) != topBefore ? 2 : 1;
            // Only the strip entering at the bottom of the 300 px viewport may be painted:
            // QRect(0, 299, 1033, 1) for one pixel, or two rows of pixels on the rotating tick.
            EXPECT_EQ(painted.region.boundingRect(), QRect(0, 300 - moved, 1033, moved));
        }
        painted.region = QRegion();
        // The scroll loop painted only strips, so this checks that a changed text still gets
        // painted.
        list->SetItemText(3, QStringLiteral("Modell"), QStringLiteral("Piper Cub"));
        QApplication::processEvents();
        EXPECT_FALSE(painted.region.isEmpty()) << "a changed text is painted";
    }
}

namespace {

// The box around every pixel that differs clearly from the bottom-right one
// (the rows used here leave that corner empty).
QRect inkBox(TBoardListView* list, int fromX = 0)
{
    // Unlike onScreen, grab renders the viewport afresh. Pixels whose summed channel difference
    // from the bottom-right pixel exceeds 120 count as ink. Only columns from fromX on are
    // searched, and an empty rect means no ink was found.
    QApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) >
                120)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(BoardListView, TextThatDoesNotFitEndsWithAnEllipsisInsideItsColumn)
{
    const QString remark =
        QStringLiteral("Funkgerät geladen, Akku voll, Empfänger geprüft und alles bereit für heute");
    struct Case
    {
        const char* what;
        int width;     // of the column; -1: to the row's edge
        int columnEnd; // where the text must end, in a 300 px row starting at 20
    };
    // The row is 300 px wide and the Pilot column starts at 20: width 100 ends at 120, while -1
    // and 450 both end at the row's edge at 300.
    for (const Case& c :
         {Case{"own width", 100, 120}, Case{"to the edge", -1, 300}, Case{"past the edge", 450, 300}}) {
        SCOPED_TRACE(c.what);
        auto list = makeList(1, 88, c.width);
        list->SetItemText(0, QStringLiteral("Pilot"), remark);
        const QRect ink = inkBox(list.get());
        ASSERT_FALSE(ink.isEmpty());
        // The ink must end before the column's end but within its last 20 px, so the text fills
        // its room up to the ellipsis.
        EXPECT_LT(ink.right(), c.columnEnd);
        // The text uses its room up to the ellipsis instead of stopping a word early.
        EXPECT_GT(ink.right(), c.columnEnd - 20);
        // It ends in dots, low and flat, not in a letter cut in half.
        const QRect end = inkBox(list.get(), ink.right() - 3);
        EXPECT_LE(end.height(), 4) << "the last pixels reach " << end.height() << " px high";
        EXPECT_GE(end.top(), ink.bottom() - 4);
        // The remark's width must be above columnEnd - 20 and below 500, so it cannot fit in any
        // case yet is not far too long.
        EXPECT_LT(list->textWidth(QStringLiteral("Pilot"), remark), 500)
            << "the remark is not too long to test";
        EXPECT_GT(list->textWidth(QStringLiteral("Pilot"), remark), c.columnEnd - 20);
    }
}

// The expected values are the scaled offset of 20 or the leading width, whichever is larger. For
// example, 2.0 with 30 gives 40, and 2.0 with 60 gives 60. Row height scales from 44 to 88 or 22.
TEST(BoardListView, ScaleAndLeadingWidthMoveTheColumns)
{
    struct Case
    {
        qreal scale;
        int leading; // on-screen width asked for the first column
        int rowHeight;
        int textLeft; // the second column's offset on screen
    };
    for (const Case& c : {Case{1.0, 0, 44, 20}, Case{1.0, 45, 44, 45}, Case{2.0, 0, 88, 40},
                          Case{2.0, 30, 88, 40}, Case{2.0, 60, 88, 60}, Case{0.5, 0, 22, 10}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", leading " << c.leading);
        auto list = makeList(1, 100);
        // Nr is emptied so that only the Pilot text "IIII" leaves ink.
        list->SetItemText(0, QStringLiteral("Nr"), QString());
        list->SetItemText(0, QStringLiteral("Pilot"), QStringLiteral("IIII"));
        list->setScale(c.scale);
        list->setLeadingColumnWidth(c.leading);
        EXPECT_EQ(list->rowHeight(), c.rowHeight);
        const QRect ink = inkBox(list.get());
        ASSERT_FALSE(ink.isEmpty());
        // The glyph's own bearing puts the ink a pixel or two right of the offset.
        EXPECT_GE(ink.left(), c.textLeft);
        // The bearing allowance grows with the scale: up to 6 px at 2.0.
        EXPECT_LE(ink.left(), c.textLeft + 3 * c.scale);
        EXPECT_LT(ink.bottom(), c.rowHeight);
    }
}
