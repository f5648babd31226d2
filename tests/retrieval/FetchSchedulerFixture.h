#pragma once

#include "FlightLogXml.h"
#include "FolderServer.h"
#include "TestServer.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct TRest
{
    bool asleep;
    QDateTime wakeAt;
    friend bool operator==(const TRest&, const TRest&) = default;
};

inline void PrintTo(const TRest& rest, std::ostream* os)
{
    *os << (rest.asleep ? "asleep until " : "awake ") << rest.wakeAt.toString(Qt::ISODate).toStdString();
}

// The cycle with a clock the test sets. The server is the in-process folder
// server unless a test starts a real one; the folder is the same either way.
// No real time passes but while a real server answers.
class FetchSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serverRoot.isValid());
        ASSERT_TRUE(workDir.isValid());
        TRegionalFormat::setCurrent(TRegionalFormat::german());
        settings.FtpUrl = QStringLiteral("127.0.0.1");
        settings.FtpBenutzername = QStringLiteral("pilot");
        settings.FtpPasswort = QStringLiteral("geheim");
        settings.FtpPort = QStringLiteral("22");
        makeScheduler();
    }

    void TearDown() override
    {
        // A fetch waiting for the folder server must end before the scheduler waits for it.
        folder.goAway();
        if (server)
            server->stop();
        scheduler.reset();
    }

    // A new scheduler (and core) at the present clock; the observations start afresh.
    void makeScheduler(int commandTimeoutMs = TCommandRunner::kDefaultTimeoutMs)
    {
        scheduler.reset();
        results.clear();
        rests.clear();
        statuses.clear();
        fetches = 0;
        dayChanges = 0;
        scheduler = std::make_unique<TFetchScheduler>([this] { return clock; }, [this] { return tmpPath(); },
                                                      nullptr, commandTimeoutMs,
                                                      server ? TransportFactory() : folder.transports());
        TFetchScheduler* s = scheduler.get();
        QObject::connect(s, &TFetchScheduler::fetchStarted, [this] { ++fetches; });
        QObject::connect(s, &TFetchScheduler::fetchFinished,
                         [this](const TFetchResult& result) { results.push_back(result); });
        QObject::connect(s, &TFetchScheduler::countdownChanged,
                         [this](const QString& text) { countdown = text; });
        QObject::connect(s, &TFetchScheduler::restChanged, [this](bool asleep, const QDateTime& wakeAt) {
            rests.push_back({asleep, wakeAt});
        });
        QObject::connect(s, &TFetchScheduler::supervisorStatus,
                         [this](const QString& text) { statuses << text; });
        QObject::connect(s, &TFetchScheduler::dayChanged, [this] { ++dayChanges; });
    }

    // A real server on the same folder, and a scheduler that connects to it.
    void startServer(bool ftps = false, const QStringList& extra = {})
    {
        server = ftps ? TestServer::startFtps(serverRoot.path(), QStringLiteral("pilot"),
                                              QStringLiteral("geheim"), extra)
                      : TestServer::startSftp(serverRoot.path(), QStringLiteral("pilot"),
                                              QStringLiteral("geheim"), true, extra);
        settings.FtpPort = QString::number(server->port());
        settings.UseFTPS = ftps;
        makeScheduler();
    }
    void apply() { scheduler->setSettings(settings); }

    QString tmpPath() const
    {
        const QString path = QDir(workDir.path()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(path);
        return path;
    }
    void writeLog(const QDate& day, const QString& name, const QString& pilot)
    {
        const QString dir = QDir(serverRoot.path()).filePath(day.toString(QStringLiteral("dd.MM.yyyy")));
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString start = day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 10:00");
        file.write(flightLogXml({pilotEntry(pilot, start)}));
    }

    // Until done, handling the events meanwhile; the bound only keeps a broken test from hanging.
    static bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return done();
    }
    // Until the fetch under way has ended and the scheduler has taken its result.
    void waitForFetch()
    {
        ASSERT_TRUE(waitUntil([this] { return !scheduler->isFetching(); })) << "the fetch did not end";
    }
    // Moves the clock and lets the heartbeat see it.
    void at(const QDateTime& when)
    {
        clock = when;
        scheduler->tick();
    }
    void after(qint64 milliseconds) { at(clock.addMSecs(milliseconds)); }

    QStringList pilots() const
    {
        QStringList names;
        const TListOfEintraege& list = std::as_const(*scheduler).core().aktuelleEintraege();
        for (int i = 0; i < list.Count(); ++i)
            names << list.at(i).Pilot;
        return names;
    }

    QDateTime clock{QDate(2025, 5, 17), QTime(15, 0)};
    QTemporaryDir serverRoot;
    QTemporaryDir workDir;
    TFolderServer folder{serverRoot.path()};
    std::unique_ptr<TestServer> server;
    TFtpDataRec settings;
    std::unique_ptr<TFetchScheduler> scheduler;
    std::vector<TFetchResult> results;
    QString countdown;
    int fetches = 0;
    int dayChanges = 0;
    std::vector<TRest> rests;
    QStringList statuses;
};
