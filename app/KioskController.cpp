#include "KioskController.h"

#include "platform/CursorHider.h"

#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

TKioskController::TKioskController(QWidget& window, std::function<QDateTime()> now)
    : QObject(&window), fWindow(window), fNow(std::move(now)), fCursorHider(new TCursorHider(5000, this)),
      fClock(new QTimer(this))
{
    fClock->setObjectName(QStringLiteral("UhrTimer"));
    fClock->setSingleShot(true);
    fClock->setTimerType(Qt::PreciseTimer); // the minute turns on time, not up to 3 s late
    connect(fClock, &QTimer::timeout, this, &TKioskController::tickClock);
}

void TKioskController::setKiosk(bool kiosk)
{
    fKiosk = kiosk;
    fCursorHider->setEnabled(kiosk);
    tickClock();
    // Qt's own window state: no window-manager rule needed, on X11 and Wayland alike.
    if (kiosk) {
        fWindow.setWindowState(fWindow.windowState() | Qt::WindowFullScreen);
        // Without a window manager (a bare X server) nobody acts on the state:
        // cover the screen ourselves as well.
        if (const QScreen* own = fWindow.screen())
            fWindow.setGeometry(own->geometry());
        fCoversScreen = true;
        updateScale();
    } else {
        // Unscaled first: the scaled bars would keep the window from shrinking.
        updateScale();
        if (fWindow.layout())
            fWindow.layout()->activate(); // the window's minimum size follows the unscaled bars
        // Some platforms (the frame-buffer ones) never report the state.
        if (std::exchange(fCoversScreen, false)) {
            fWindow.setWindowState(fWindow.windowState() & ~Qt::WindowFullScreen);
            fWindow.resize(kDesignWidth, kDesignHeight);
        }
    }
}

void TKioskController::updateScale()
{
    // One factor for everything, so the board looks as designed, only larger
    // or smaller; the side with less room decides.
    const qreal scale = fKiosk ? std::min(static_cast<qreal>(fWindow.width()) / kDesignWidth,
                                          static_cast<qreal>(fWindow.height()) / kDesignHeight)
                               : 1.0;
    if (scale > 0 && scale != fScale) {
        fScale = scale;
        emit scaleChanged(scale);
    }
}

void TKioskController::tickClock()
{
    if (!fKiosk) {
        fClock->stop();
        return;
    }
    const QDateTime time = fNow();
    emit clockTicked(time);
    // Next at the start of the coming minute.
    const qint64 intoMinute = time.time().second() * 1000LL + time.time().msec();
    fClock->start(static_cast<int>(60 * 1000 - intoMinute));
}
