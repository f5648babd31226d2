/*
 * Hides the application's pointer by pushing a blank override cursor once a single-shot idle timer
 * fires. While the hider is enabled, an application-wide event filter sees pointer, touch and
 * tablet events, restores the cursor and restarts the timer. fHidden keeps pushes and restores
 * paired, so this class holds at most one override on Qt's cursor stack.
 */
#include "CursorHider.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

TCursorHider::TCursorHider(int idleMs, QObject* parent) : QObject(parent)
{
    fIdle.setSingleShot(true);
    fIdle.setInterval(idleMs);
    connect(&fIdle, &QTimer::timeout, this, [this] { hide(); });
}

TCursorHider::~TCursorHider()
{
    // Turning off removes the filter and restores any blank cursor, so the pointer does not stay
    // hidden after the object is gone.
    setEnabled(false);
}

void TCursorHider::setEnabled(bool enabled)
{
    // Repeated calls with the same value do nothing, so the filter is never installed twice.
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (enabled) {
        QCoreApplication::instance()->installEventFilter(this);
        fIdle.start();
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        fIdle.stop();
        show();
    }
}

bool TCursorHider::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
        show();
        fIdle.start();
        break;
    default:
        break;
    }
    // Events are only observed and never consumed.
    return QObject::eventFilter(watched, event);
}

void TCursorHider::hide()
{
    if (fHidden)
        return;
    fHidden = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void TCursorHider::show()
{
    if (!fHidden)
        return;
    fHidden = false;
    QGuiApplication::restoreOverrideCursor();
}
