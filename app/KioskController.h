#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class QTimer;
class QWidget;
class TCursorHider;

// What the Kiosk setting does to the window: it covers its screen, one scale
// factor makes the board fill it, the pointer hides when idle, and a clock
// ticks at the start of each minute. Off, the window is the board's own size.
class TKioskController : public QObject
{
    Q_OBJECT

public:
    // The board's own size; in kiosk mode it is scaled to fill the screen.
    static constexpr int kDesignWidth = 1033;
    static constexpr int kDesignHeight = 600;

    TKioskController(QWidget& window, std::function<QDateTime()> now);

    void setKiosk(bool kiosk);
    bool isKiosk() const { return fKiosk; }
    // 1 with Kiosk off; with Kiosk on min(width / 1033, height / 600).
    qreal scale() const { return fScale; }
    // After the window's size changed.
    void updateScale();
    const TCursorHider& cursorHider() const { return *fCursorHider; }

signals:
    void scaleChanged(qreal scale);
    void clockTicked(const QDateTime& now);

private:
    void tickClock();

    QWidget& fWindow;
    std::function<QDateTime()> fNow;
    TCursorHider* fCursorHider;
    QTimer* fClock;
    qreal fScale = 1.0;
    bool fKiosk = false;
    bool fCoversScreen = false; // kiosk made the window cover its screen
};
