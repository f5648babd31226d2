/*
 * Vertical splitter whose handles are drawn as a bisque bar with a round grip and report a
 * left-button release. createHandle gives each handle a callback that looks up the splitter's
 * onHandleReleased when it fires, so the owner may set or replace that function after the handles
 * exist.
 */
#include "BoardSplitter.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TBoardSplitterHandle::TBoardSplitterHandle(Qt::Orientation orientation, QSplitter* parent,
                                           std::function<void()> onReleased)
    : QSplitterHandle(orientation, parent), fOnReleased(std::move(onReleased))
{
    setCursor(Qt::SizeVerCursor);
}

void TBoardSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xFF, 0xE4, 0xC4));
    // A 10 by 10 grip centred on the handle, e.g. at x 95 to 105 on a 200-pixel-wide bar.
    const QRectF grip(width() / 2.0 - 5, height() / 2.0 - 5, 10, 10);
    QLinearGradient gradient(grip.topLeft(), grip.bottomRight());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.5, QColor(0xF0, 0xF0, 0xF0));
    gradient.setColorAt(1, QColor(0xD4, 0xD4, 0xD4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(grip);
}

void TBoardSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first, so the drag is finished before the owner is told.
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && fOnReleased)
        fOnReleased();
}

TBoardSplitter::TBoardSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(10);
    // Neither pane can be dragged down to zero height.
    setChildrenCollapsible(false);
}

QSplitterHandle* TBoardSplitter::createHandle()
{
    // When onHandleReleased is empty, a release does nothing.
    return new TBoardSplitterHandle(orientation(), this, [this] {
        if (onHandleReleased)
            onHandleReleased();
    });
}
