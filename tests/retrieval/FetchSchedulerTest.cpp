#include "FetchSchedulerFixture.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

TEST_F(FetchSchedulerTest, StartFetchesAtOnceAndTheNextFetchComesAWholeIntervalAfterTheEnd)
{
    writeLog(clock.date(), QStringLiteral("a.xml"), QStringLiteral("Anna"));
    apply();
    ASSERT_TRUE(scheduler->start());
    EXPECT_TRUE(scheduler->isFetching());
    clock = clock.addSecs(5); // the fetch took a while
    waitForFetch();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, TFetchStatus::Ok);
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(scheduler->lastSuccess(), clock);
    EXPECT_EQ(scheduler->nextFetch(), clock.addSecs(120));

    after(30'000);
    EXPECT_EQ(countdown, QStringLiteral("00:01:30"));
    after(89'000);
    EXPECT_FALSE(scheduler->isFetching());
    after(1'000);
    EXPECT_TRUE(scheduler->isFetching()) << "due now";
    waitForFetch();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")}) << "a file read once is not read again";
}

TEST_F(FetchSchedulerTest, WithoutConnectionDataNothingStarts)
{
    const std::pair<const char*, QString TFtpDataRec::*> cases[] = {
        {"no host", &TFtpDataRec::FtpUrl},
        {"no user", &TFtpDataRec::FtpBenutzername},
        {"no password", &TFtpDataRec::FtpPasswort}};
    for (const auto& [name, field] : cases) {
        SCOPED_TRACE(name);
        makeScheduler();
        TFtpDataRec incomplete = settings;
        incomplete.*field = QStringLiteral(" \t");
        incomplete.Kiosk = true; // would start by itself with complete data
        scheduler->setSettings(incomplete);
        EXPECT_FALSE(scheduler->start());
        EXPECT_FALSE(scheduler->isRunning());
        EXPECT_FALSE(scheduler->isFetching());
        EXPECT_EQ(folder.logins(), 0);
    }
}

// End to end, against the real SFTP server.
TEST_F(FetchSchedulerTest, StopKeepsTheRowsAndStartFetchesAtOnce)
{
    startServer();
    writeLog(clock.date(), QStringLiteral("a.xml"), QStringLiteral("Anna"));
    apply();
    scheduler->start();
    waitForFetch();
    scheduler->stop();
    EXPECT_FALSE(scheduler->isRunning());
    after(60 * 60 * 1000);
    EXPECT_FALSE(scheduler->isFetching()) << "a stopped cycle fetches no more";
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});

    writeLog(clock.date(), QStringLiteral("b.xml"), QStringLiteral("Bernd"));
    scheduler->start();
    EXPECT_TRUE(scheduler->isFetching());
    waitForFetch();
    EXPECT_EQ(pilots().size(), 2);
}

// Design mode: a real error stops the cycle, and nothing restarts it behind the message box.
TEST_F(FetchSchedulerTest, AFailedFetchStopsTheDesignCycleForGood)
{
    folder.goAway();
    apply();
    QStringList order;
    QObject::connect(scheduler.get(), &TFetchScheduler::fetchFinished,
                     [&] { order << QStringLiteral("ended"); });
    QObject::connect(scheduler.get(), &TFetchScheduler::runningChanged, [&](bool running) {
        order << (running ? QStringLiteral("running") : QStringLiteral("stopped"));
    });
    scheduler->start();
    waitForFetch();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].failed());
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("running"), QStringLiteral("ended"), QStringLiteral("stopped")}));
    EXPECT_FALSE(scheduler->isRunning());

    settings.FtpIntervall = 5;
    apply();
    after(24 * 60 * 60 * 1000 - 1);
    EXPECT_FALSE(scheduler->isRunning());
    EXPECT_FALSE(scheduler->isFetching());
}

// Kiosk: the board retries after 30 s, doubling up to the interval, and starts afresh once a fetch works.
TEST_F(FetchSchedulerTest, KioskRetriesBackOffUpToTheIntervalAndResetAfterSuccess)
{
    folder.goAway();
    settings.Kiosk = true;
    settings.FtpIntervall = 5;
    apply(); // complete data: an unattended board starts by itself
    ASSERT_TRUE(scheduler->isRunning());
    QStringList statusLines;
    QObject::connect(scheduler.get(), &TFetchScheduler::statusLineChanged,
                     [&](const QString& text) { statusLines << text; });

    QList<qint64> waits;
    for (int i = 0; i < 6; ++i) {
        waitForFetch();
        ASSERT_FALSE(results.empty());
        ASSERT_TRUE(results.back().failed());
        waits << clock.msecsTo(scheduler->nextFetch()) / 1000;
        at(scheduler->nextFetch());
    }
    EXPECT_EQ(waits, (QList<qint64>{30, 60, 120, 240, 300, 300}));
    EXPECT_TRUE(
        statusLines.back().startsWith(QStringLiteral("Abruf fehlgeschlagen seit 15:00 – nächster Versuch")))
        << statusLines.back().toStdString();

    waitForFetch();
    folder.comeBack();
    writeLog(clock.date(), QStringLiteral("a.xml"), QStringLiteral("Anna"));
    at(scheduler->nextFetch());
    waitForFetch();
    EXPECT_EQ(results.back().status, TFetchStatus::Ok);
    EXPECT_EQ(statusLines.back(), QString()) << "the status line goes once fetching works";
    EXPECT_EQ(clock.msecsTo(scheduler->nextFetch()), 5 * 60 * 1000);
    EXPECT_FALSE(scheduler->failingSince().isValid());
}

TEST_F(FetchSchedulerTest, MidnightEmptiesTheBoardAlsoWhenNoFetchRuns)
{
    scheduler->core().aktuelleEintraege().Add(std::make_unique<TOrnakEintrag>());
    int dayChanges = 0;
    QObject::connect(scheduler.get(), &TFetchScheduler::dayChanged, [&] { ++dayChanges; });
    at(QDateTime(QDate(2025, 5, 17), QTime(23, 59, 59)));
    EXPECT_EQ(dayChanges, 0);
    at(QDateTime(QDate(2025, 5, 18), QTime(0, 0, 0)));
    EXPECT_EQ(dayChanges, 1);
    EXPECT_EQ(scheduler->core().aktuelleEintraege().Count(), 0);
    EXPECT_EQ(scheduler->core().day(), QDate(2025, 5, 18));
    after(1000);
    EXPECT_EQ(dayChanges, 1) << "once a day";
}

// A fetch that began before midnight and ends after it brings nothing to the new
// day; the next fetch reads the new day's directory, in both modes.
TEST_F(FetchSchedulerTest, AFetchSpanningMidnightLeavesOnlyTheNewDaysRows)
{
    for (const bool kiosk : {false, true}) {
        SCOPED_TRACE(kiosk ? "kiosk" : "design mode");
        const QDate sunday(2025, 5, 18);
        const QDate monday(2025, 5, 19);
        clock = QDateTime(sunday, QTime(23, 59, 58));
        makeScheduler();
        // The server answers only after midnight.
        folder.hold();
        writeLog(sunday, QStringLiteral("log.xml"), QStringLiteral("Gestern"));
        writeLog(monday, QStringLiteral("log.xml"), QStringLiteral("Heute"));
        settings.Kiosk = kiosk;
        settings.FtpIntervall = 1;
        apply();
        scheduler->start();
        ASSERT_TRUE(scheduler->isFetching());
        at(QDateTime(monday, QTime(0, 0, 6)));
        EXPECT_TRUE(scheduler->isFetching());
        folder.release();
        waitForFetch();
        ASSERT_FALSE(results.empty());
        EXPECT_TRUE(results.back().discarded);
        EXPECT_TRUE(pilots().isEmpty()) << pilots().join(u',').toStdString();
        EXPECT_TRUE(scheduler->isRunning());

        at(scheduler->nextFetch());
        waitForFetch();
        EXPECT_EQ(pilots(), QStringList{QStringLiteral("Heute")});
        EXPECT_FALSE(QFile::exists(QDir(tmpPath()).filePath(QStringLiteral("log.xml"))));
        QDir(serverRoot.path()).removeRecursively();
        QDir().mkpath(serverRoot.path());
    }
}

// Settings that arrive during a fetch, or a settings dialog closed during it,
// change nothing until it has ended.
TEST_F(FetchSchedulerTest, SettingsAndThePauseWaitForTheFetchUnderWay)
{
    folder.hold();
    writeLog(clock.date(), QStringLiteral("a.xml"), QStringLiteral("Anna"));
    apply();
    scheduler->start();
    ASSERT_TRUE(scheduler->isFetching());
    scheduler->pause();
    scheduler->resume(); // the dialog closed while the fetch ran
    settings.FtpIntervall = 7;
    apply();
    EXPECT_FALSE(scheduler->nextFetch().isValid()) << "no countdown while a fetch runs";
    EXPECT_EQ(scheduler->settings().FtpIntervall, 2) << "the fetch ends under the settings it began with";
    clock = clock.addSecs(3);
    folder.release();
    waitForFetch();
    EXPECT_EQ(scheduler->settings().FtpIntervall, 7);
    EXPECT_EQ(scheduler->nextFetch(), clock.addSecs(7 * 60));

    // While paused nothing begins, and resuming plans a whole interval ahead.
    scheduler->pause();
    after(60 * 60 * 1000);
    EXPECT_FALSE(scheduler->isFetching());
    scheduler->resume();
    EXPECT_EQ(scheduler->nextFetch(), clock.addSecs(7 * 60));
}

// A server that stops answering: the fetch is given up at its deadline and
// counts as failed; if its thread then never ends, the board is unhealthy.
TEST_F(FetchSchedulerTest, AFetchPastItsDeadlineIsGivenUpAndAStuckOneMakesTheBoardUnhealthy)
{
    writeLog(clock.date(), QStringLiteral("a.xml"), QStringLiteral("Anna"));
    settings.Kiosk = true;
    settings.FtpIntervall = 1;
    folder.hold();
    apply();
    ASSERT_TRUE(scheduler->isFetching());
    ASSERT_TRUE(folder.awaitWaiting(1)) << "the fetch hangs in the server";
    EXPECT_EQ(scheduler->fetchDeadlineMs(), 60'000);

    after(59'000);
    EXPECT_TRUE(scheduler->isFetching());
    after(1'000);
    EXPECT_FALSE(scheduler->isFetching());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].failed());
    EXPECT_TRUE(results[0].messages.front().contains(QStringLiteral("abgebrochen")))
        << results[0].messages.front().toStdString();
    EXPECT_TRUE(scheduler->isHealthy());
    EXPECT_EQ(clock.msecsTo(scheduler->nextFetch()), 30'000);

    // The retry falls due while the abandoned thread still hangs: it waits.
    after(30'000);
    EXPECT_FALSE(scheduler->isFetching());
    after(TFetchScheduler::kStuckAfterMs);
    EXPECT_FALSE(scheduler->isHealthy());
    EXPECT_EQ(folder.waiting(), 1) << "no second fetch besides the stuck one";

    // The server goes away: the thread ends, nothing of it is taken, the board
    // is healthy again and the retry that fell due meanwhile begins.
    folder.goAway();
    ASSERT_TRUE(waitUntil([this] { return results.size() == 2 && !scheduler->isFetching(); }));
    EXPECT_TRUE(scheduler->isHealthy());
    EXPECT_TRUE(results[1].failed()) << "nobody listens any more";
    EXPECT_TRUE(pilots().isEmpty());
    EXPECT_TRUE(QDir(tmpPath()).isEmpty());
}

TEST_F(FetchSchedulerTest, TheDeadlineIsTheIntervalButNeverMoreThanFiveMinutes)
{
    const std::pair<int, qint64> cases[] = {
        {1, 60'000}, {2, 120'000}, {5, 300'000}, {30, 300'000}, {0, 300'000}};
    for (const auto& [minutes, deadline] : cases) {
        SCOPED_TRACE(minutes);
        settings.FtpIntervall = minutes;
        apply();
        EXPECT_EQ(scheduler->fetchDeadlineMs(), deadline);
    }
}

// A key learned at a first connection goes to the settings of that server
// only, and never over a key set while the fetch ran.
TEST_F(FetchSchedulerTest, ALearnedKeyIsKeptOnlyForTheServerTheFetchTalkedTo)
{
    const QString shown = QStringLiteral("SHA256:gelernt");
    struct Case
    {
        const char* name;
        std::function<void(TFtpDataRec&)> changeDuringFetch;
        QString keptKey;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](TFtpDataRec&) {}, shown},
        {"another setting changed", [](TFtpDataRec& s) { s.FtpIntervall = 7; }, shown},
        {"another host", [](TFtpDataRec& s) { s.FtpUrl = QStringLiteral("127.0.0.2"); }, QString()},
        {"another port", [](TFtpDataRec& s) { s.FtpPort = QStringLiteral("2222"); }, QString()},
        {"the other protocol", [](TFtpDataRec& s) { s.UseFTPS = true; }, QString()},
        {"a key typed in", [](TFtpDataRec& s) { s.ServerSchluessel = QStringLiteral("SHA256:getippt"); },
         QStringLiteral("SHA256:getippt")},
    };
    folder.presentKey(shown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeScheduler();
        TFtpDataRec during = settings;
        c.changeDuringFetch(during);
        folder.hold();
        apply();
        ASSERT_TRUE(scheduler->start());
        scheduler->setSettings(during);
        folder.release();
        waitForFetch();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].failed()) << results[0].messages.join(u'|').toStdString();
        EXPECT_EQ(scheduler->settings().ServerSchluessel, c.keptKey);
        EXPECT_EQ(scheduler->settings().FtpIntervall, during.FtpIntervall) << "the change itself arrived";
    }
}
