/*
 * Tests TSleepScreen, a black window with one dim line of text that moveLine shifts. litPixels
 * grabs the widget and counts non-black pixels inside and outside lineRect, using the brightest
 * channel as a pixel's brightness. The tests check that over 60 moves the line moves at every
 * step, never jumps far, and covers most of the screen. They also check the pointer is blank and
 * that timers run only while the screen is shown, each at least a minute. A left or right click
 * must emit wakeRequested.
 */
#include "board/SleepScreen.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

int brightness(QRgb pixel)
{
    // A pixel is lit when any channel is above zero; the largest channel measures how bright it
    // is.
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

struct TLitPixels
{
    int outsideLine = 0; // lit pixels outside the line's rectangle
    int insideLine = 0;
    // The highest brightness among all lit pixels, inside or outside the line.
    int brightest = 0;
};

TLitPixels litPixels(TSleepScreen& screen)
{
    // Scaling to the widget's size keeps image coordinates in step with lineRect even when the
    // grab is larger than the widget.
    const QImage image = screen.grab().toImage().scaled(screen.size());
    const QRect line = screen.lineRect();
    TLitPixels lit;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int b = brightness(image.pixel(x, y));
            if (b == 0)
                continue;
            (line.contains(x, y) ? lit.insideLine : lit.outsideLine)++;
            lit.brightest = std::max(lit.brightest, b);
        }
    }
    return lit;
}

TEST(SleepScreen, BlackButForOneDimLineThatDriftsOverTheScreenInSmallSteps)
{
    for (const QSize size : {QSize(800, 480), QSize(1033, 600), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        TSleepScreen screen;
        screen.resize(size);
        screen.setWakeTime(QTime(8, 0));
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        EXPECT_EQ(screen.text(), QStringLiteral("Ruhezeit bis 08:00"));

        const TLitPixels first = litPixels(screen);
        EXPECT_EQ(first.outsideLine, 0);
        EXPECT_GT(first.insideLine, 20) << "the line is drawn";
        // The cap is 0x50 out of 255 in the brightest channel.
        EXPECT_LE(first.brightest, 0x50) << "the line is dimmed";

        const QRect bounds = screen.rect();
        QRect previous = screen.lineRect();
        // The extent the line has covered starts at its first top-left corner and grows with each
        // move.
        int left = previous.left(), right = previous.left(), top = previous.top(), bottom = previous.top();
        for (int step = 0; step < 60; ++step) {
            screen.moveLine();
            const QRect line = screen.lineRect();
            ASSERT_TRUE(bounds.contains(line)) << step;
            // Each move must shift the line. A move may cover at most a fifth of the width and a
            // quarter of the height, and after 60 moves the covered span must exceed 80 % in each
            // direction.
            EXPECT_NE(line.topLeft(), previous.topLeft()) << step;
            // A little: never a jump across the screen.
            EXPECT_LE(std::abs(line.left() - previous.left()), size.width() / 5) << step;
            EXPECT_LE(std::abs(line.top() - previous.top()), size.height() / 4) << step;
            left = std::min(left, line.left());
            right = std::max(right, line.right());
            top = std::min(top, line.top());
            bottom = std::max(bottom, line.bottom());
            previous = line;
        }
        // Over three hours no spot stays lit: the line has been nearly everywhere.
        EXPECT_GT(right - left, size.width() * 8 / 10);
        EXPECT_GT(bottom - top, size.height() * 8 / 10);

        const TLitPixels moved = litPixels(screen);
        EXPECT_EQ(moved.outsideLine, 0);
        EXPECT_GT(moved.insideLine, 20);
    }
}

TEST(SleepScreen, PointerHiddenAndTimersOnlyWhileShownAndNotFasterThanAMinute)
{
    TSleepScreen screen;
    screen.resize(800, 480);
    EXPECT_EQ(screen.cursor().shape(), Qt::BlankCursor);
    // Collects the QTimer children that are running at the moment of the call.
    const auto activeTimers = [&screen] {
        QList<QTimer*> active;
        for (QTimer* timer : screen.findChildren<QTimer*>()) {
            if (timer->isActive())
                active << timer;
        }
        return active;
    };
    EXPECT_TRUE(activeTimers().isEmpty());

    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const QList<QTimer*> shown = activeTimers();
    EXPECT_FALSE(shown.isEmpty()) << "the line must move by itself";
    for (const QTimer* timer : shown)
        EXPECT_GE(timer->interval(), 60'000);

    screen.hide();
    EXPECT_TRUE(activeTimers().isEmpty());
}

TEST(SleepScreen, TapOrClickAsksToWake)
{
    TSleepScreen screen;
    screen.resize(800, 480);
    screen.setWakeTime(QTime());
    EXPECT_EQ(screen.text(), QStringLiteral("Ruhezeit"));
    screen.setWakeTime(QTime(18, 30));
    EXPECT_EQ(screen.text(), QStringLiteral("Ruhezeit bis 18:30"));
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QSignalSpy wake(&screen, &TSleepScreen::wakeRequested);

    // A left click away from the line and a right click on it both count, so any button and any
    // spot asks to wake.
    QTest::mouseClick(&screen, Qt::LeftButton, Qt::NoModifier, QPoint(700, 50));
    EXPECT_EQ(wake.count(), 1);
    QTest::mouseClick(&screen, Qt::RightButton, Qt::NoModifier, screen.lineRect().center());
    EXPECT_EQ(wake.count(), 2);
}

} // namespace
