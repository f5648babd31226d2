/*
 * Draws the resting board as a black widget with one dim line of text, placed according to a step
 * counter. The timer runs only while the widget is shown, and each timeout advances fStep and
 * repaints. lineRect turns the step into a position through two triangle waves, and paintEvent
 * draws the text there in a font scaled to the height.
 */
#include "SleepScreen.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 8;
// Readable from near by in a dark room, hardly lit at all.
const QColor kLineColor(0x50, 0x50, 0x50);

// 0.5 at 0, running between 0 and 1 and back with period 1.
double triangle(double x)
{
    // Shifted by a quarter so that 0.25 gives 0 and 0.75 gives 1: at 0.75 the phase is 1.0, its
    // fraction 0, and |0 - 1| is 1.
    const double phase = x + 0.25;
    return std::abs(2.0 * (phase - std::floor(phase)) - 1.0);
}

} // namespace

TSleepScreen::TSleepScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SleepScreen"));
    // Opaque because paintEvent fills every pixel black, so Qt need not paint a background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    fMove.setInterval(kMoveIntervalMs);
    connect(&fMove, &QTimer::timeout, this, &TSleepScreen::moveLine);
    // An invalid time yields the plain "Ruhezeit" until a wake time is set.
    setWakeTime(QTime());
}

void TSleepScreen::setWakeTime(QTime wakeTime)
{
    fText = wakeTime.isValid()
                ? QStringLiteral("Ruhezeit bis %1").arg(wakeTime.toString(QStringLiteral("HH:mm")))
                : QStringLiteral("Ruhezeit");
    update();
}

QFont TSleepScreen::lineFont() const
{
    QFont font = this->font();
    // One 36th of the height, at least 12 pixels: 1080 pixels high gives 30.
    font.setPixelSize(std::max(12, height() / 36));
    return font;
}

QRect TSleepScreen::lineRect() const
{
    const QSize size = QFontMetrics(lineFont()).boundingRect(fText).size() + QSize(2, 2);
    // Clamped at 0 so that a line wider than the screen stays at the left margin instead of moving
    // off it.
    const int freeWidth = std::max(0, width() - size.width() - 2 * kMargin);
    const int freeHeight = std::max(0, height() - size.height() - 2 * kMargin);
    // Two incommensurate steps: the line drifts over the whole screen before
    // it comes back to a place it had.
    const double x = triangle(fStep * 0.071);
    // Step 0 puts the line in the middle, since both waves give 0.5; step 1 gives x of about 0.36
    // of the free width.
    const double y = triangle(fStep * 0.113);
    return QRect(QPoint(kMargin + static_cast<int>(std::lround(x * freeWidth)),
                        kMargin + static_cast<int>(std::lround(y * freeHeight))),
                 size);
}

void TSleepScreen::moveLine()
{
    ++fStep;
    update();
}

void TSleepScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setFont(lineFont());
    painter.setPen(kLineColor);
    painter.drawText(lineRect(), Qt::AlignCenter, fText);
}

void TSleepScreen::mousePressEvent(QMouseEvent* event)
{
    // Accepted so that the press does not reach the parent widget.
    event->accept();
    emit wakeRequested();
}

void TSleepScreen::showEvent(QShowEvent* event)
{
    // fStep is kept across hide and show, so the line goes on from where it was.
    fMove.start();
    QWidget::showEvent(event);
}

void TSleepScreen::hideEvent(QHideEvent* event)
{
    fMove.stop();
    QWidget::hideEvent(event);
}
