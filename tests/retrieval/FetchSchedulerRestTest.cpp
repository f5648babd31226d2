/*
 * These tests drive TFetchScheduler's operating hours (Betriebszeit) with the fixture's settable
 * clock: at the window's end the board goes to rest, runs the screen-off command, drops its
 * planned fetch and slows its heartbeat; at the start it runs screen-on and fetches at once. Each
 * at() sets the clock and calls tick(), so all time is the test's own except while a server
 * answers or a command runs. Screen commands append to one file, which keeps their order, and the
 * scheduler's log category is collected into journal as in the command runner tests.
 */
#include "FetchSchedulerFixture.h"
#include "QtPrinters.h"

#include <QFile>
#include <functional>
#include <vector>

namespace {

QStringList* gJournal = nullptr;

void collectJournal(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (gJournal && QByteArrayView(context.category) == "tavoren.abruf")
        *gJournal << message;
}

// Builds a time on a day in May 2025; the time must be written as HH:mm:ss.
QDateTime on(int day, const char* time)
{
    return QDateTime(QDate(2025, 5, day),
                     QTime::fromString(QString::fromUtf8(time), QStringLiteral("HH:mm:ss")));
}

// The operating hours with the injected clock, against the folder server,
// which counts the logins. The screen commands are real programs that write
// down what they did.
class FetchSchedulerRestTest : public FetchSchedulerTest
{
protected:
    void SetUp() override
    {
        FetchSchedulerTest::SetUp();
        gJournal = &journal;
        fPreviousHandler = qInstallMessageHandler(collectJournal);
        // Two minutes before the 21:00 end of the window set below.
        clock = on(17, "20:58:00");
        settings.Kiosk = true;
        // The interval is in minutes: after a fetch at 08:00 the next is planned for 08:10.
        settings.FtpIntervall = 10;
        // fromMinutes takes the start and end as minutes after midnight: 480 and 1260 here.
        settings.Betriebszeit = TBetriebszeit::fromMinutes(8 * 60, 21 * 60);
        settings.BildschirmAus = QStringLiteral(R"(sh -c "echo aus >> %1")").arg(screenLogPath());
        settings.BildschirmAn = QStringLiteral(R"(sh -c "echo an >> %1")").arg(screenLogPath());
        // The base SetUp calls the base makeScheduler, which is not virtual, so this call replaces
        // that scheduler with one at the new clock and with the screen commands hooked up.
        makeScheduler();
    }

    void TearDown() override
    {
        // The scheduler and any servers are shut down while the journal handler is still in place.
        FetchSchedulerTest::TearDown();
        qInstallMessageHandler(fPreviousHandler);
        gJournal = nullptr;
    }

    // This hides the base version. Tests here must call it to have commands filled.
    void makeScheduler(int commandTimeoutMs = TCommandRunner::kDefaultTimeoutMs)
    {
        FetchSchedulerTest::makeScheduler(commandTimeoutMs);
        QObject::connect(&scheduler->screenCommands(), &TCommandRunner::finished,
                         [this](const TCommandOutcome& outcome) { commands.push_back(outcome); });
    }

    // A real FTPS server that writes down every command it gets: a login shows as a USER line.
    void startFtps()
    {
        // startServer builds its scheduler with the base makeScheduler, so the derived one runs
        // again to attach the screen commands.
        startServer(true, {QStringLiteral("--command-log"), commandLogPath()});
        makeScheduler();
    }

    QString screenLogPath() const { return QDir(workDir.path()).filePath(QStringLiteral("bildschirm.log")); }
    QString commandLogPath() const { return QDir(workDir.path()).filePath(QStringLiteral("ftps.log")); }
    static QStringList linesOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int logins() const
    {
        // Without a real server, the in-process folder server counts logins itself.
        if (!server)
            return folder.logins();
        return static_cast<int>(linesOf(commandLogPath()).filter(QStringLiteral("USER ")).size());
    }
    // What the screen commands did, once they have ended.
    QStringList screen()
    {
        // The screen commands are separate processes, so their file is read only once the runner
        // is idle.
        waitUntil([this] { return !scheduler->screenCommands().isBusy(); });
        return linesOf(screenLogPath());
    }
    QStringList journalWith(const QString& part) const { return journal.filter(part); }
    // The day's folder gets one log, named after its single pilot.
    void writeDayLog(int day, const QString& pilot)
    {
        writeLog(QDate(2025, 5, day), pilot + QStringLiteral(".xml"), pilot);
    }

    std::vector<TCommandOutcome> commands;
    QStringList journal;

private:
    QtMessageHandler fPreviousHandler = nullptr;
};

// End to end, against the real FTPS server.
TEST_F(FetchSchedulerRestTest, ADayWithAWindowRestsFromItsEndToItsStartWithoutALogin)
{
    startFtps();
    writeDayLog(17, QStringLiteral("Anna"));
    writeDayLog(18, QStringLiteral("Bernd"));
    apply(); // an unattended board starts by itself
    waitForFetch();
    ASSERT_EQ(fetches, 1);
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(logins(), 1);

    // The end is exclusive: one second before 21:00 the board is awake, and at 21:00 it rests.
    at(on(17, "20:59:59"));
    EXPECT_FALSE(scheduler->isAsleep());
    at(on(17, "21:00:00"));
    EXPECT_TRUE(scheduler->isAsleep());
    EXPECT_EQ(rests, (std::vector<TRest>{{true, on(18, "08:00:00")}}));
    EXPECT_EQ(scheduler->wakeTime(), on(18, "08:00:00"));
    EXPECT_FALSE(scheduler->nextFetch().isValid());
    EXPECT_EQ(statuses.back(), QStringLiteral("Ruhezeit bis 08:00"));
    EXPECT_EQ(scheduler->heartbeatIntervalMs(), TFetchScheduler::kRestHeartbeatMs);
    EXPECT_EQ(screen(), QStringList{QStringLiteral("aus")});

    // The night, minute by minute: no fetch, a slow heartbeat, and the day turns at midnight.
    for (QDateTime t = on(17, "21:01:00"); t < on(18, "08:00:00"); t = t.addSecs(60)) {
        at(t);
        ASSERT_FALSE(scheduler->isFetching()) << t.toString().toStdString();
        ASSERT_TRUE(scheduler->isAsleep()) << t.toString().toStdString();
        ASSERT_GE(scheduler->heartbeatIntervalMs(), 1000);
        ASSERT_LE(scheduler->heartbeatIntervalMs(), TFetchScheduler::kRestHeartbeatMs);
    }
    EXPECT_EQ(dayChanges, 1);
    EXPECT_TRUE(pilots().isEmpty()) << "midnight empties the resting board too";
    EXPECT_EQ(scheduler->core().day(), QDate(2025, 5, 18));
    at(on(18, "07:59:30"));
    // Thirty seconds before the start, the heartbeat shrinks to the time that is left, so the next
    // beat lands on 08:00.
    EXPECT_EQ(scheduler->heartbeatIntervalMs(), 30'000) << "the next beat is the start";
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(logins(), 1);

    // The start: the screen first, a fetch at once, then the usual cycle.
    at(on(18, "08:00:00"));
    EXPECT_FALSE(scheduler->isAsleep());
    EXPECT_EQ(rests.back(), (TRest{false, QDateTime()}));
    // The fetch has started during the tick at 08:00, before anything waited for it.
    EXPECT_EQ(fetches, 2);
    waitForFetch();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Bernd")});
    EXPECT_EQ(logins(), 2);
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an")}));
    // The usual cycle resumes: 08:00 plus the 10-minute interval.
    EXPECT_EQ(scheduler->nextFetch(), clock.addSecs(10 * 60));
    EXPECT_EQ(scheduler->heartbeatIntervalMs(), 1000);

    EXPECT_EQ(journalWith(QStringLiteral("Ruhezeit bis 08:00 (Betriebszeit 08:00-21:00)")).size(), 1)
        << journal.join(u'\n').toStdString();
    EXPECT_EQ(journalWith(QStringLiteral("Betriebszeit 08:00-21:00: Tafel wacht auf")).size(), 1);
    EXPECT_EQ(journalWith(QStringLiteral("Bildschirm aus: ")).size(), 1);
    EXPECT_EQ(journalWith(QStringLiteral("Bildschirm an: ")).size(), 1);
}

TEST_F(FetchSchedulerRestTest, AWindowOverMidnightIsAwakeAcrossItAndRestsByDay)
{
    writeDayLog(18, QStringLiteral("Nachtflug"));
    // A window from 18:00 to 02:00 spans midnight: awake from 18:00 on the 17th to 02:00 on the
    // 18th.
    settings.Betriebszeit = TBetriebszeit::fromMinutes(18 * 60, 2 * 60);
    clock = on(17, "12:00:00");
    apply();
    EXPECT_TRUE(scheduler->isAsleep()) << "started outside: asleep at once";
    EXPECT_TRUE(scheduler->isRunning());
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(scheduler->wakeTime(), on(17, "18:00:00"));

    at(on(17, "18:00:00"));
    EXPECT_FALSE(scheduler->isAsleep());
    EXPECT_EQ(fetches, 1);
    waitForFetch();
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an")}));
    at(on(17, "23:59:59"));
    waitForFetch();
    // Midnight turns the day but does not end the window.
    at(on(18, "00:00:00"));
    EXPECT_EQ(dayChanges, 1);
    EXPECT_FALSE(scheduler->isAsleep());
    at(on(18, "01:59:00"));
    waitForFetch();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Nachtflug")});
    at(on(18, "02:00:00"));
    EXPECT_TRUE(scheduler->isAsleep());
    // After 02:00 the board wakes at 18:00 on the same day.
    EXPECT_EQ(scheduler->wakeTime(), on(18, "18:00:00"));
    EXPECT_EQ(statuses.back(), QStringLiteral("Ruhezeit bis 18:00"));
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an"), QStringLiteral("aus")}));
}

// As the window starts a board: the settings after the first paint, then start().
TEST_F(FetchSchedulerRestTest, ABoardStartedOutsideItsHoursStartsAsleepWithoutALogin)
{
    // Without kiosk mode, apply does not start the board; start() does.
    settings.Kiosk = false;
    struct Case
    {
        const char* start;
        const char* window;
        bool asleep;
        QDateTime wakeAt;
    };
    const std::vector<Case> cases = {
        {"12:00:00", "08:00-21:00", false, QDateTime()},
        {"22:00:00", "08:00-21:00", true, on(18, "08:00:00")},
        {"03:00:00", "08:00-21:00", true, on(17, "08:00:00")},
        {"12:00:00", "18:00-02:00", true, on(17, "18:00:00")},
        {"01:00:00", "18:00-02:00", false, QDateTime()},
        {"03:00:00", "immer", false, QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " with " + c.window);
        clock = on(17, c.start);
        // A fresh scheduler per case at that case's clock. The folder server stays the same, so
        // its logins add up across cases and are compared as a difference.
        makeScheduler();
        const int loginsBefore = logins();
        settings.Betriebszeit = *TBetriebszeit::parse(QString::fromUtf8(c.window));
        apply();
        EXPECT_TRUE(scheduler->start());
        EXPECT_TRUE(scheduler->isRunning());
        EXPECT_EQ(scheduler->isAsleep(), c.asleep);
        EXPECT_EQ(scheduler->wakeTime(), c.wakeAt);
        EXPECT_EQ(fetches, c.asleep ? 0 : 1);
        // When the case started asleep, no fetch is under way and this returns at once.
        waitForFetch();
        scheduler->tick();
        EXPECT_EQ(logins() - loginsBefore, c.asleep ? 0 : 1);
    }
}

TEST_F(FetchSchedulerRestTest, AChangedWindowTakesEffectAtOnceAsleepOrAwake)
{
    clock = on(17, "22:00:00");
    apply();
    ASSERT_TRUE(scheduler->isAsleep());
    EXPECT_EQ(fetches, 0);

    // Still outside: only the wake time moves.
    settings.Betriebszeit = TBetriebszeit::fromMinutes(23 * 60, 23 * 60 + 30);
    apply();
    EXPECT_TRUE(scheduler->isAsleep());
    EXPECT_EQ(rests.back(), (TRest{true, on(17, "23:00:00")}));
    EXPECT_EQ(statuses.back(), QStringLiteral("Ruhezeit bis 23:00"));
    EXPECT_EQ(screen(), QStringList{QStringLiteral("aus")});

    // Always on: awake at once, with the screen and a fetch.
    settings.Betriebszeit = TBetriebszeit();
    apply();
    EXPECT_FALSE(scheduler->isAsleep());
    EXPECT_EQ(fetches, 1);
    waitForFetch();
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an")}));

    // A window that excludes now: asleep at once, the planned fetch is dropped.
    ASSERT_TRUE(scheduler->nextFetch().isValid());
    settings.Betriebszeit = TBetriebszeit::fromMinutes(8 * 60, 21 * 60);
    apply();
    EXPECT_TRUE(scheduler->isAsleep());
    EXPECT_FALSE(scheduler->nextFetch().isValid());
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an"), QStringLiteral("aus")}));
    // The fetch planned before the change must not happen later either.
    at(on(17, "23:59:00"));
    EXPECT_EQ(fetches, 1);
}

TEST_F(FetchSchedulerRestTest, ATapWakesTheRestingBoardForFiveMinutesWithAFetch)
{
    clock = on(17, "22:00:00");
    apply();
    ASSERT_TRUE(scheduler->isAsleep());

    // A tap at 22:00 wakes the board until 22:05, with one fetch and the screen turned on.
    scheduler->wakeForAWhile();
    EXPECT_FALSE(scheduler->isAsleep());
    EXPECT_EQ(fetches, 1);
    waitForFetch();
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an")}));
    EXPECT_EQ(journalWith(QStringLiteral("Ruhezeit unterbrochen: Tafel wach bis 22:05")).size(), 1);
    at(on(17, "22:04:59"));
    EXPECT_FALSE(scheduler->isAsleep());
    at(on(17, "22:05:00"));
    EXPECT_TRUE(scheduler->isAsleep());
    EXPECT_EQ(scheduler->wakeTime(), on(18, "08:00:00"));
    EXPECT_EQ(screen(), (QStringList{QStringLiteral("aus"), QStringLiteral("an"), QStringLiteral("aus")}));

    // Awake anyway: a tap changes nothing.
    at(on(18, "08:00:00"));
    waitForFetch();
    const int fetchesBefore = fetches;
    scheduler->wakeForAWhile();
    // The jump from 08:00 to 21:00 lands right on the end, so the tap at 08:00 brought no fetch of
    // its own.
    at(on(18, "21:00:00"));
    EXPECT_TRUE(scheduler->isAsleep()) << "the hours end as usual";
    EXPECT_EQ(fetches, fetchesBefore);
}

// Kiosk: failed fetches are retried with growing pauses; the end of the hours
// ends that too, and the start tries at once.
TEST_F(FetchSchedulerRestTest, TheEndOfTheHoursAlsoEndsARetryBackOff)
{
    // With the folder server gone, every fetch fails.
    folder.goAway();
    clock = on(17, "20:59:00");
    apply();
    waitForFetch();
    ASSERT_TRUE(results.back().failed());
    // The first retry comes 30 s after the failure, and the second 60 s after that one: 20:59:30 +
    // 60 s = 21:00:30.
    ASSERT_EQ(scheduler->nextFetch(), on(17, "20:59:30"));
    at(on(17, "20:59:30"));
    waitForFetch();
    ASSERT_EQ(scheduler->nextFetch(), on(17, "21:00:30"));

    at(on(17, "21:00:00"));
    EXPECT_TRUE(scheduler->isAsleep());
    EXPECT_FALSE(scheduler->nextFetch().isValid());
    // These times are past the planned retry and during the rest, so no fetch may start.
    for (const char* t : {"21:00:30", "21:01:30", "23:00:00"}) {
        at(on(17, t));
        EXPECT_FALSE(scheduler->isFetching()) << t;
    }
    EXPECT_EQ(fetches, 2);
    at(on(18, "08:00:00"));
    EXPECT_EQ(fetches, 3) << "at the start it tries at once";
}

TEST_F(FetchSchedulerRestTest, AFetchUnderWayAtTheEndFinishesFirst)
{
    // The folder server holds its answers, so the fetch is still under way when the clock passes
    // 21:00.
    folder.hold();
    writeDayLog(17, QStringLiteral("Anna"));
    clock = on(17, "20:59:59");
    apply();
    ASSERT_TRUE(scheduler->isFetching());
    at(on(17, "21:00:00"));
    EXPECT_FALSE(scheduler->isAsleep()) << "not while the fetch brings its files";
    EXPECT_TRUE(rests.empty());
    folder.release();
    waitForFetch();
    // The rest starts only once the fetch has ended, and its result is kept, not discarded.
    EXPECT_TRUE(scheduler->isAsleep());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].failed());
    EXPECT_FALSE(results[0].discarded);
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(rests, (std::vector<TRest>{{true, on(18, "08:00:00")}}));
}

// A command that fails, is missing or hangs is written down and changes nothing else.
TEST_F(FetchSchedulerRestTest, FailingOrHangingScreenCommandsChangeNothingElse)
{
    using S = TCommandOutcome::Status;
    struct Case
    {
        const char* aus;
        const char* an;
        S ausStatus;
        S anStatus;
        const char* journalPart;
    };
    // In the first case screen-off exits 1 and screen-on exits 3. In the second, screen-off cannot
    // start and screen-on hangs until the 300 ms timeout, journaled as 0.3 s.
    const std::vector<Case> cases = {
        {"false", R"(sh -c "echo kaputt >&2; exit 3")", S::Finished, S::Finished,
         "endete mit Status 3: kaputt"},
        {"tavoren-gibt-es-nicht", "sleep 30", S::FailedToStart, S::TimedOut,
         "hing und wurde nach 0.3 s beendet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aus);
        clock = on(17, "20:59:00");
        // Each case gets a new scheduler whose screen commands time out after 300 ms.
        makeScheduler(300);
        commands.clear();
        journal.clear();
        settings.BildschirmAus = QString::fromUtf8(c.aus);
        settings.BildschirmAn = QString::fromUtf8(c.an);
        apply();
        waitForFetch();
        at(on(17, "21:00:00"));
        EXPECT_TRUE(scheduler->isAsleep());
        at(on(18, "08:00:00"));
        EXPECT_FALSE(scheduler->isAsleep());
        // The fetch starts at 08:00 while screen-on is still running, or is still hanging.
        EXPECT_TRUE(scheduler->isFetching()) << "the fetch does not wait for the command";
        waitForFetch();
        EXPECT_FALSE(results.back().failed());
        ASSERT_TRUE(waitUntil([this] { return commands.size() == 2; }));
        EXPECT_EQ(commands[0].status, c.ausStatus);
        EXPECT_FALSE(commands[0].succeeded());
        EXPECT_EQ(commands[1].status, c.anStatus);
        EXPECT_FALSE(commands[1].succeeded());
        EXPECT_EQ(journalWith(QString::fromUtf8(c.journalPart)).size(), 1)
            << journal.join(u'\n').toStdString();
        // Ten minutes after 08:00, the next regular fetch starts despite the failed commands.
        at(on(18, "08:10:00"));
        EXPECT_TRUE(scheduler->isFetching()) << "the cycle goes on";
        waitForFetch();
    }
}

} // namespace
