#pragma once

#include <QTime>
#include <QTimer>
#include <QWidget>

// What the board shows while it rests: black, with one small dimmed line
// "Ruhezeit bis hh:mm" that moves every few minutes, so that no pixel of a
// screen left on stays lit for hours. The pointer is hidden. A tap or click
// asks to wake the board.
class TSleepScreen : public QWidget
{
    Q_OBJECT

public:
    // Slow enough that the resting board costs next to nothing.
    static constexpr int kMoveIntervalMs = 3 * 60 * 1000;

    explicit TSleepScreen(QWidget* parent = nullptr);

    void setWakeTime(QTime wakeTime);
    QString text() const { return fText; }
    // Where the line is drawn, in the widget's coordinates.
    QRect lineRect() const;

    // The next place of the line; the timer calls it while the screen shows.
    void moveLine();

signals:
    void wakeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont lineFont() const;

    QString fText;
    int fStep = 0;
    // A child, so that whoever looks for the widget's timers finds it.
    QTimer fMove{this};
};
