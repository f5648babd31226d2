/*
 * Draws a list of fixed-height rows of positioned texts in a scroll area that takes no input. Each
 * row holds a tag and one text per text object, stored in the same order as fObjects. Every change
 * goes through refresh, which sets the hidden vertical scroll bar's range from row count and row
 * height, then repaints. BeginUpdate and EndUpdate nest a counter that holds refresh back until
 * the outermost EndUpdate. The scroll bar's value is the scroll position, and paintEvent uses it
 * to pick the visible rows.
 */
#include "BoardListView.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

TBoardListView::TBoardListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The scroll bars stay hidden, but their range still bounds the position.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    // Any change of the scroll value repaints. That includes the value being clamped when refresh
    // narrows the range.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void TBoardListView::setTextObjects(std::vector<TBoardTextObject> objects)
{
    fObjects = std::move(objects);
    // Existing rows keep their texts by index. Slots for new objects start empty, and texts beyond
    // the new count are dropped.
    for (Row& row : fRows)
        row.texts.resize(fObjects.size());
    refresh();
}

void TBoardListView::setRowHeight(int height)
{
    // Never below 1, because paintEvent divides the scroll position by the row height.
    fRowHeight = std::max(1, height);
    refresh();
}

void TBoardListView::BeginUpdate()
{
    ++fUpdateLevel;
}

void TBoardListView::EndUpdate()
{
    // A surplus EndUpdate is ignored. Only the call that brings the level back to zero refreshes,
    // so nested updates repaint once.
    if (fUpdateLevel > 0 && --fUpdateLevel == 0)
        refresh();
}

int TBoardListView::AddRow()
{
    // A new row has tag 0 and one empty text per current text object.
    fRows.push_back(Row{0, std::vector<QString>(fObjects.size())});
    refresh();
    return RowCount() - 1;
}

void TBoardListView::DeleteRow(int row)
{
    // Called only for its range check: an invalid index throws std::out_of_range before erase is
    // reached.
    rowAt(row);
    fRows.erase(fRows.begin() + row);
    refresh();
}

void TBoardListView::Clear()
{
    fRows.clear();
    refresh();
}

void TBoardListView::MoveFirstRowToEnd()
{
    // With zero or one row, rotating would change nothing.
    if (fRows.size() < 2)
        return;
    // The front row is moved to the back first and the moved-from front is then removed, so the
    // count never drops in between.
    fRows.push_back(std::move(fRows.front()));
    fRows.pop_front();
    // The row count is unchanged, so the scroll range stays valid.
    if (fUpdateLevel == 0)
        viewport()->update();
}

int TBoardListView::Tag(int row) const
{
    return rowAt(row).tag;
}

void TBoardListView::setTag(int row, int tag)
{
    rowAt(row).tag = tag;
}

void TBoardListView::SetItemText(int row, const QString& objectName, const QString& text)
{
    // An unknown object name is ignored here, and GetItemText reads it as an empty string.
    const int index = objectIndex(objectName);
    if (index < 0)
        return;
    // An invalid row throws even though the object name was valid.
    rowAt(row).texts[static_cast<std::size_t>(index)] = text;
    if (fUpdateLevel == 0)
        viewport()->update();
}

QString TBoardListView::GetItemText(int row, const QString& objectName) const
{
    const int index = objectIndex(objectName);
    return index < 0 ? QString() : rowAt(row).texts[static_cast<std::size_t>(index)];
}

int TBoardListView::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void TBoardListView::setScrollPosition(int position)
{
    verticalScrollBar()->setValue(position); // QScrollBar clamps to its range
}

int TBoardListView::maxScrollPosition() const
{
    return verticalScrollBar()->maximum();
}

void TBoardListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int position = scrollPosition();
    // Example: row height 30 and position 75 give first row 2, drawn at top 60 - 75 = -15, partly
    // above the view.
    const int first = position / fRowHeight;
    const int visibleHeight = viewport()->height();
    for (int row = first; row < RowCount(); ++row) {
        const int top = row * fRowHeight - position;
        // Rows are in order, so the first row starting below the viewport ends the loop.
        if (top >= visibleHeight)
            break;
        paintRow(painter, fRows[static_cast<std::size_t>(row)], top);
    }
}

void TBoardListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

bool TBoardListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Returning true marks the event handled, so the base class never scrolls or reacts to the
        // mouse.
        return true; // the board ignores all input
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

int TBoardListView::objectIndex(const QString& name) const
{
    // Linear search; with duplicate names the first one wins.
    for (std::size_t i = 0; i < fObjects.size(); ++i)
        if (fObjects[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const TBoardListView::Row& TBoardListView::rowAt(int row) const
{
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("board row index out of range");
    return fRows[static_cast<std::size_t>(row)];
}

TBoardListView::Row& TBoardListView::rowAt(int row)
{
    // Shares the const overload's range check; casting away const is sound because this object is
    // non-const here.
    return const_cast<Row&>(std::as_const(*this).rowAt(row));
}

void TBoardListView::refresh()
{
    if (fUpdateLevel > 0)
        return;
    // Example: 10 rows of 30 px in a 200 px viewport give range 0..100. When everything fits, the
    // range is 0..0 and the position snaps to 0.
    const int contentHeight = RowCount() * fRowHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, std::max(0, contentHeight - viewport()->height()));
    viewport()->update();
}

void TBoardListView::paintRow(QPainter& painter, const Row& row, int top) const
{
    const int rowWidth = viewport()->width();
    for (std::size_t i = 0; i < fObjects.size(); ++i) {
        const QString& text = row.texts[i];
        // Empty texts are skipped, so a row with no texts draws nothing.
        if (text.isEmpty())
            continue;
        const TBoardTextObject& object = fObjects[i];
        QFont font = this->font();
        // A font size of 0 or less keeps the widget's font, so such columns follow the window
        // font.
        if (object.fontSize > 0)
            font.setPixelSize(object.fontSize);
        font.setBold(object.bold);
        painter.setFont(font);
        // An invalid colour falls back to the palette's text colour.
        painter.setPen(object.color.isValid() ? object.color : palette().color(QPalette::Text));
        // A negative width stretches the text to the right edge. Example: offset 600 in a 1033 px
        // viewport gives 433 px. A height of 0 uses the row height.
        const int width = object.width >= 0 ? object.width : std::max(0, rowWidth - object.offset);
        const int height = object.height > 0 ? object.height : fRowHeight;
        painter.drawText(QRect(object.offset, top, width, height), static_cast<int>(object.alignment), text);
    }
}
