#include "AppTestSupport.h"
#include "app/BoardListView.h"
#include "app/SleepScreen.h"
#include "retrieval/FetchScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()>& done, int milliseconds = 15'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

} // namespace

// The whole board outside its operating hours: black but for the line, no
// fetch, the lists still; a tap and the provisioning tool wake it.
TEST_F(ServerBoardTest, ABoardStartedOutsideItsHoursRestsUntilATapOrTheToolWakesIt)
{
    startSftp();
    std::vector<LogEntry> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(pilotEntry(QStringLiteral("Pilot %1").arg(i),
                                  QStringLiteral("17.05.2025 10:%1").arg(i, 2, 10, QLatin1Char('0'))));
    writeLog(QStringLiteral("a.xml"), many);
    TFtpDataRec settings = serverSettings();
    settings.Kiosk = true;
    settings.Betriebszeit = TBetriebszeit::fromMinutes(16 * 60, 21 * 60); // the clock says 15:00
    provision(settings);
    TTavorenDlg& w = createWindow();

    ASSERT_TRUE(w.scheduler().isAsleep());
    EXPECT_TRUE(w.SleepScreen->isVisible());
    EXPECT_EQ(w.SleepScreen->geometry(), w.rect());
    EXPECT_EQ(w.SleepScreen->text(), QStringLiteral("Ruhezeit bis 16:00"));
    EXPECT_EQ(statuses.back(), QStringLiteral("Ruhezeit bis 16:00"));
    EXPECT_TRUE(w.readFiles().isEmpty()) << "no fetch";
    EXPECT_FALSE(w.Scrolltimer->isActive());
    EXPECT_FALSE(w.ScrolltimerFlugleiter->isActive());
    // What shows is the sleep screen alone: every pixel outside its line is black.
    const QImage shown = w.grab().toImage();
    const QRect line = w.SleepScreen->lineRect();
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 3) {
        for (int x = 0; x < shown.width(); x += 3) {
            if (!line.contains(x, y) && shown.pixel(x, y) != qRgb(0, 0, 0))
                ++lit;
        }
    }
    EXPECT_EQ(lit, 0);

    // A tap: awake with a fetch, the lists move.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                      w.SleepScreen->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.SleepScreen, &press);
    EXPECT_FALSE(w.scheduler().isAsleep());
    EXPECT_FALSE(w.SleepScreen->isVisible());
    waitForFetch();
    EXPECT_EQ(w.lvEintraege->RowCount(), 30);
    EXPECT_TRUE(w.Scrolltimer->isActive());

    // Five minutes later it rests again and the lists stop.
    clock = clock.addSecs(5 * 60);
    w.scheduler().tick();
    ASSERT_TRUE(w.scheduler().isAsleep());
    EXPECT_TRUE(w.SleepScreen->isVisible());
    EXPECT_FALSE(w.Scrolltimer->isActive());

    // The provisioning tool, beside the running board: always on.
    QProcess tool;
    tool.start(QStringLiteral(TAVOREN_SETTINGS_TOOL),
               {QStringLiteral("--dir"), workDir.path(), QStringLiteral("set"),
                QStringLiteral("--betriebszeit"), QStringLiteral("immer")});
    ASSERT_TRUE(tool.waitForFinished(30'000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !w.scheduler().isAsleep(); })) << "not reloaded";
    EXPECT_FALSE(w.SleepScreen->isVisible());
    waitForFetch();
    EXPECT_TRUE(w.Scrolltimer->isActive());
    EXPECT_EQ(w.lvEintraege->RowCount(), 30);
}
