#pragma once

#include "FlightLogXml.h"
#include "TestServer.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The cycle with a clock the test sets, against the real test servers. Real
// time passes only while a server answers.
class FetchSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serverRoot.isValid());
        ASSERT_TRUE(workDir.isValid());
        TRegionalFormat::setCurrent(TRegionalFormat::german());
        scheduler = std::make_unique<TFetchScheduler>([this] { return clock; }, [this] { return tmpPath(); });
        QObject::connect(scheduler.get(), &TFetchScheduler::fetchFinished,
                         [this](const TFetchResult& result) { results.push_back(result); });
        QObject::connect(scheduler.get(), &TFetchScheduler::countdownChanged,
                         [this](const QString& text) { countdown = text; });
    }

    void TearDown() override
    {
        if (server)
            server->stop();
        scheduler.reset();
    }

    void startServer(bool ftps = false, const QStringList& extra = {})
    {
        server = ftps ? TestServer::startFtps(serverRoot.path(), QStringLiteral("pilot"),
                                              QStringLiteral("geheim"), extra)
                      : TestServer::startSftp(serverRoot.path(), QStringLiteral("pilot"),
                                              QStringLiteral("geheim"), true, extra);
        settings.FtpUrl = QStringLiteral("127.0.0.1");
        settings.FtpBenutzername = QStringLiteral("pilot");
        settings.FtpPasswort = QStringLiteral("geheim");
        settings.FtpPort = QString::number(server->port());
        settings.UseFTPS = ftps;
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

    // Until the fetch under way has ended (real time: the server answers).
    void waitForFetch()
    {
        QElapsedTimer waited;
        waited.start();
        while (scheduler->isFetching() && waited.elapsed() < 60'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        ASSERT_FALSE(scheduler->isFetching()) << "the fetch did not end";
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
    std::unique_ptr<TestServer> server;
    TFtpDataRec settings;
    std::unique_ptr<TFetchScheduler> scheduler;
    std::vector<TFetchResult> results;
    QString countdown;
};
