#pragma once

#include <QFrame>
#include <QMouseEvent>
#include <functional>

// A coloured bar that reacts to a click anywhere on it.
class TClickableFrame : public QFrame
{
public:
    using QFrame::QFrame;

    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};
