#include "ScrollingList.h"

#include "BoardColumns.h"
#include "BoardLook.h"

#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Unscaled space around a list and its column titles.
constexpr int kListMargin = 3;
constexpr int kHeaderHeight = 30;

QVBoxLayout* marginsAround(QWidget* host, QWidget* content)
{
    auto* layout = new QVBoxLayout(host);
    layout->setSpacing(0);
    layout->addWidget(content);
    return layout;
}

} // namespace

TScrollingList::TScrollingList(std::vector<TBoardTextObject> rowColumns,
                               std::vector<TBoardTextObject> headerColumns, QWidget* parent)
    : QWidget(parent), fRows(new TBoardListView), fHeader(new TBoardListView), fHeaderHost(new QWidget(this)),
      fMargins(marginsAround(this, fRows)), fHeaderMargins(marginsAround(fHeaderHost, fHeader)),
      fTimer(new QTimer(this))
{
    fRows->setTextObjects(std::move(rowColumns));
    fRows->setRowHeight(kRowHeight);
    fHeader->setTextObjects(std::move(headerColumns));
    fHeader->setRowHeight(kHeaderHeight);
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, &TScrollingList::scrollOnce);
    setScale(1.0);
}

void TScrollingList::setScrollInterval(int milliseconds)
{
    // Takes effect at the next updateScrolling(); a list that stands still stays still.
    fTimer->setInterval(std::max(0, milliseconds));
    if (fTimer->interval() <= 0)
        fTimer->stop();
}

int TScrollingList::scrollInterval() const
{
    return fTimer->interval();
}

void TScrollingList::setResting(bool resting)
{
    fResting = resting;
    updateScrolling();
}

bool TScrollingList::needsScrolling() const
{
    return static_cast<double>(fRows->RowCount()) * fRows->rowHeight() > static_cast<double>(fRows->height());
}

void TScrollingList::updateScrolling()
{
    if (fTimer->interval() <= 0 || fResting || !needsScrolling())
        fTimer->stop();
    else if (!fTimer->isActive())
        fTimer->start();
}

void TScrollingList::stopScrolling()
{
    fTimer->stop();
}

bool TScrollingList::isScrolling() const
{
    return fTimer->isActive();
}

void TScrollingList::scrollOnce()
{
    // Kept within the scroll range so that a list that cannot rotate never overflows the counter,
    // and added in 64 bits so that no pixel step from the INI file can overflow it either.
    const qint64 next = qint64{std::min(fOffset, fRows->maxScrollPosition())} + fPixelStep;
    fOffset = static_cast<int>(std::clamp<qint64>(next, 0, std::numeric_limits<int>::max()));
    fRows->setScrollPosition(fOffset);
    // Rotate once the top row has left the view (row height minus two).
    if (fRows->scrollPosition() > fRows->rowHeight() - 2) {
        fRows->MoveFirstRowToEnd();
        fOffset = 0;
        fRows->setScrollPosition(0);
    }
}

void TScrollingList::setScale(qreal scale)
{
    fScale = scale;
    const int margin = BoardLook::scaled(kListMargin, scale);
    fHeaderMargins->setContentsMargins(margin, margin, margin, 0);
    fMargins->setContentsMargins(margin, 0, margin, margin);
    fHeader->setScale(scale);
    fHeader->setFixedHeight(fHeader->rowHeight());
    fRows->setScale(scale);
    fitNumberColumn();
    alignToWholeRows();
}

void TScrollingList::alignToWholeRows()
{
    // Widget heights are whole pixels, so the remainder is exact; a float quotient
    // would round some remainders up and leave the list one pixel short of its rows.
    QMargins m = fMargins->contentsMargins();
    const int room = m.bottom() + fRows->height();
    m.setBottom(room % fRows->rowHeight());
    if (m != fMargins->contentsMargins()) {
        fMargins->setContentsMargins(m);
        fMargins->activate(); // the new height counts at once, e.g. for needsScrolling
        update();
    }
}

int TScrollingList::wholeRowsHeight(int room) const
{
    // The top of the list is the top of the panel; below its last row the
    // usual margin, or less where less is left.
    const int rowHeight = fRows->rowHeight();
    const int rows = room / rowHeight;
    const int height =
        rows * rowHeight + std::min(room - rows * rowHeight, BoardLook::scaled(kListMargin, fScale));
    return height >= minimumHeight() ? height : room;
}

void TScrollingList::fitNumberColumn()
{
    // Plus a gap, so that numbers never touch the start time; the header's
    // "Nr" counts as well.
    const int gap = BoardLook::scaled(4, fScale);
    const int widest = std::max(fHeader->textWidth(BoardColumn::Nr, BoardColumn::Nr),
                                fRows->textWidth(BoardColumn::Nr, QString::number(fRows->RowCount())));
    fHeader->setLeadingColumnWidth(widest + gap);
    fRows->setLeadingColumnWidth(widest + gap);
}

void TScrollingList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    alignToWholeRows();
    updateScrolling();
}
