/*
 * Tests the retrieval cycle's core without a window: the fixture builds a TRetrievalCore whose
 * transports come from a folder server over a temporary directory, or rebuilds it with none once a
 * real SFTP or FTPS test server has been started on that same directory. fetch() runs the three
 * stages in the scheduler's order: a day reset when the clock has passed midnight, prepareDownload
 * on the core, the static DownloadFiles, then finishDownload, which imports and returns the
 * verdict. Tests write flight logs into the server's day directory, fetch, and check the result's
 * messages and counts, the rows on the board, the list of files read, the transfer failure counts
 * and what is left in the local tmp folder.
 */
#include "retrieval/RetrievalCore.h"

#include "FlightLogXml.h"
#include "FolderServer.h"
#include "QtPrinters.h"
#include "TestServer.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "remote/FtpLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

// The retrieval cycle without a window, against the folder server; the
// tests of what only a real server does start a real one on the same folder.
class RetrievalCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fatal assertions in SetUp stop the test before any body runs, so every test can rely on
        // both temporary directories existing.
        ASSERT_TRUE(serverRoot.isValid());
        ASSERT_TRUE(workDir.isValid());
        connection.FtpUrl = QStringLiteral("127.0.0.1");
        connection.FtpBenutzername = QStringLiteral("pilot");
        connection.FtpPasswort = QStringLiteral("geheim");
        // Port 22 only matters while the folder server answers; useRealServer replaces it with the
        // test server's port.
        connection.FtpPort = QStringLiteral("22");
        makeCore(folder.transports());
    }

    void makeCore(const TransportFactory& transports)
    {
        // The lambda is called again whenever the core asks, so tmpPath() also recreates the
        // folder if a test removed it.
        core = std::make_unique<TRetrievalCore>([this] { return tmpPath(); }, transports);
        // A fresh core is put on the fixture's current day at once; without it, its day would
        // differ from clock.date() and the first fetch() would reset it first.
        core->ResetForNewDay(clock.date());
    }

    // faults: switches of the server, such as "--endless NAME".
    void startSftp(const QStringList& faults = {})
    {
        // The server serves serverRoot, so files written by writeRaw or writeLog reach it; faults
        // such as {"--endless", "endlos.xml"} are passed through unchanged.
        server = TestServer::startSftp(serverRoot.path(), QStringLiteral("pilot"), QStringLiteral("geheim"),
                                       true, faults);
        useRealServer(false);
    }

    // An FTPS server that answers withoutCommand (e.g. "MDTM") as unknown.
    void startFtpsWithout(const QString& withoutCommand)
    {
        server = TestServer::startFtps(serverRoot.path(), QStringLiteral("pilot"), QStringLiteral("geheim"),
                                       {QStringLiteral("--without"), withoutCommand});
        useRealServer(true);
    }

    void useRealServer(bool ftps)
    {
        // The server chose its own port, so the connection is pointed at it before the core is
        // rebuilt.
        connection.FtpPort = QString::number(server->port());
        connection.UseFTPS = ftps;
        // The core is rebuilt with an empty transport factory in place of the folder server's;
        // rows, files read and failure counts of the earlier core are lost.
        makeCore({});
    }

    QString tmpPath() const
    {
        // Created on every call, so local() and the core always get an existing folder.
        const QString path = QDir(workDir.path()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(path);
        return path;
    }
    // The day directory is named like "17.05.2025" for the fixture's clock, so dayDir() is
    // serverRoot/17.05.2025, the only directory a fetch of that day reads.
    QString today() const { return clock.date().toString(QStringLiteral("dd.MM.yyyy")); }
    QString dayDir() const { return QDir(serverRoot.path()).filePath(today()); }

    void writeRaw(const QString& name, const QByteArray& content)
    {
        // A fatal assertion here ends only this helper, not the calling test, which then goes on
        // without the file.
        ASSERT_TRUE(QDir().mkpath(dayDir()));
        QFile file(QDir(dayDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    void writeLog(const QString& name, const std::vector<LogEntry>& entries)
    {
        writeRaw(name, flightLogXml(entries));
    }
    void refuse(const QStringList& names) { folder.refuse(names); }

    // As the scheduler does: a new day first, then the fetch.
    TFetchResult fetch(bool goOnAfterImportError = false)
    {
        // Mirrors the scheduler: after midnight the core is moved to the new day before the fetch,
        // so rows and files of the old day are gone first.
        if (clock.date() != core->day())
            core->ResetForNewDay(clock.date());
        // DownloadFiles is static and takes only what prepareDownload returned, so the server part
        // needs no core; finishDownload then imports into the core under goOnAfterImportError.
        return core->finishDownload(TRetrievalCore::DownloadFiles(core->prepareDownload(connection)),
                                    goOnAfterImportError);
    }

    QStringList pilots() const
    {
        QStringList names;
        // Rows are read through the const overload of aktuelleEintraege, in board order.
        for (int i = 0; i < core->aktuelleEintraege().Count(); ++i)
            names << std::as_const(*core).aktuelleEintraege().at(i).Pilot;
        return names;
    }
    // Files read and transfer failures are keyed by these local paths, not by server names.
    QString local(const QString& name) const { return QDir(tmpPath()).filePath(name); }

    QTemporaryDir serverRoot;
    QTemporaryDir workDir;
    // Every log entry in these tests is dated 17.05.2025 to match this clock at 15:00.
    QDateTime clock{QDate(2025, 5, 17), QTime(15, 0)};
    // Members are built in declaration order, so serverRoot exists before the folder server is
    // given its path.
    TFolderServer folder{serverRoot.path()};
    std::unique_ptr<TestServer> server;
    // Declared after the server, so the core is destroyed first.
    std::unique_ptr<TRetrievalCore> core;
    TFtpDataRec connection;
};

// The verdict comes from the outcome's messages and its noDirectory flag alone: the flag gives
// NoDirectory even beside a download error, and any message without it gives Failed.
TEST(FetchVerdict, OnlyMessagesBesideTheNoDirectoryNoticeAreAFailure)
{
    struct Case
    {
        const char* name;
        QStringList messages;
        bool noDirectory;
        TFetchStatus status;
    };
    const Case cases[] = {
        {"nothing collected", {}, false, TFetchStatus::Ok},
        {"no directory today", {TRetrievalCore::kKeinVerzeichnis}, true, TFetchStatus::NoDirectory},
        {"no directory among other messages",
         {QStringLiteral("Fehler beim Download: x"), TRetrievalCore::kKeinVerzeichnis},
         true,
         TFetchStatus::NoDirectory},
        {"a download failed", {QStringLiteral("Fehler beim Download: x")}, false, TFetchStatus::Failed},
        {"the fetch raised",
         {QStringLiteral("Fehler beim FTP-Abruf: Verbindung verloren")},
         false,
         TFetchStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A core with only a tmp folder and no transports; finishDownload is fed a hand-built
        // outcome, so no server is involved.
        TRetrievalCore core([] { return QDir::tempPath(); });
        core.ResetForNewDay(QDate(2025, 5, 17));
        TDownloadOutcome outcome;
        // The outcome carries the core's own day, so it is not set aside as a fetch of a day that
        // has passed.
        outcome.day = core.day();
        outcome.messages = c.messages;
        outcome.noDirectory = c.noDirectory;
        const TFetchResult result = core.finishDownload(outcome, false);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.noDirectory(), c.status == TFetchStatus::NoDirectory);
        EXPECT_EQ(result.failed(), c.status == TFetchStatus::Failed);
    }
}

TEST_F(RetrievalCoreTest, KnownAndNewEntriesOfOneFileAreTakenFromLastToFirst)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // The first fetch puts Anna's open flight on the board, so the second file meets a known row.
    const TFetchResult first = fetch();
    ASSERT_TRUE(first.messages.isEmpty()) << first.messages.join(u'|').toStdString();
    EXPECT_EQ(first.filesImported, 1);
    EXPECT_EQ(first.pilotsAdded, 1);

    // One file: Bernd's open flight and, last, the same flight landed; a new
    // flight; Anna's landing and her open flight again. Taken from the last
    // record to the first, Bernd arrives with his landing time, and only Anna's
    // row takes over an end time.
    writeLog(QStringLiteral("b.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 14:50")),
              pilotEntry(QStringLiteral("Carla"), QStringLiteral("17.05.2025 14:40")),
              pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"),
                         QStringLiteral("17.05.2025 15:10")),
              pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 14:50"),
                         QStringLiteral("17.05.2025 14:58"))});
    // Two minutes on, still the same day, so fetch() resets nothing.
    clock = clock.addSecs(120);
    const TFetchResult second = fetch();
    EXPECT_TRUE(second.messages.isEmpty()) << second.messages.join(u'|').toStdString();
    // Traced last to first: Bernd landed at 14:58 is new, Anna landed at 15:10 ends her known row,
    // Anna open is known, Carla is new, and Bernd open is now known; that gives two added and one
    // end time changed.
    EXPECT_EQ(second.pilotsAdded, 2);
    EXPECT_EQ(second.pilotEndeChanged.size(), 1) << "only Anna's landing is handed over";
    // The expected order runs from the latest start, 14:50, to the earliest, 14:30.
    EXPECT_EQ(pilots(),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Carla"), QStringLiteral("Anna")}));
    const auto ende = [this](int i) {
        // An end still open is a date without time of day.
        const double ende = std::as_const(*core).aktuelleEintraege().at(i).Ende;
        // Ende is a day number: a whole number is midnight of a date and is read as an open
        // flight, anything else is shown as hour and minute.
        return ende == std::floor(ende) ? QString()
                                        : DateTimeUtil::formatHourMinute(ende, TRegionalFormat::german());
    };
    EXPECT_EQ(ende(0), QStringLiteral("14:58"));
    EXPECT_EQ(ende(1), QString());
    EXPECT_EQ(ende(2), QStringLiteral("15:10"));
}

TEST_F(RetrievalCoreTest, EndTimeAloneChangesNoCountAndNamesTheRow)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    // Anna and Bernd are both on the board before only Anna's landing arrives.
    fetch();
    writeLog(QStringLiteral("b.xml"), {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"),
                                                  QStringLiteral("17.05.2025 15:10"))});
    const TFetchResult result = fetch();
    EXPECT_FALSE(result.entriesAdded());
    ASSERT_EQ(result.pilotEndeChanged.size(), 1);
    // pilotEndeChanged holds row indexes, usable directly with at().
    EXPECT_EQ(std::as_const(*core).aktuelleEintraege().at(result.pilotEndeChanged.front()).Pilot,
              QStringLiteral("Anna"));
    EXPECT_TRUE(result.directorEndeChanged.isEmpty());
}

TEST_F(RetrievalCoreTest, ANewDayEmptiesTheListsAndTheFilesRead)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    fetch();
    ASSERT_EQ(pilots(), QStringList{QStringLiteral("Anna")});

    clock = QDateTime(QDate(2025, 5, 18), QTime(0, 0, 30));
    // The reset empties the rows and the list of files read, so a file of the same name in the new
    // day's directory counts as unread.
    core->ResetForNewDay(clock.date());
    EXPECT_TRUE(pilots().isEmpty());
    EXPECT_TRUE(core->oldFileList().isEmpty());

    // The new day's directory has a file of the same name: it is read again.
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Dora"), QStringLiteral("18.05.2025 00:10"))});
    const TFetchResult result = fetch();
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(u'|').toStdString();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Dora")});
}

TEST_F(RetrievalCoreTest, AFetchOfADayThatHasPassedBringsNothingAndLeavesNoFile)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // The server part runs alone, leaving a.xml in the tmp folder for an outcome of 17.05.2025.
    TDownloadOutcome outcome = TRetrievalCore::DownloadFiles(core->prepareDownload(connection));
    ASSERT_EQ(outcome.downloaded, QStringList{local(QStringLiteral("a.xml"))});
    // Midnight came while the server part ran.
    core->ResetForNewDay(QDate(2025, 5, 18));
    // Even with goOnAfterImportError set, an outcome whose day is no longer the core's day is
    // discarded and its downloaded file deleted.
    const TFetchResult result = core->finishDownload(std::move(outcome), true);
    EXPECT_TRUE(result.discarded);
    EXPECT_TRUE(pilots().isEmpty());
    EXPECT_TRUE(core->oldFileList().isEmpty()) << "the new day reads its own a.xml";
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("a.xml"))));
}

TEST_F(RetrievalCoreTest, MissingDirectoryIsNoFailureAndNothingIsRead)
{
    // Only the previous day's directory exists, so today's "17.05.2025" is missing.
    ASSERT_TRUE(QDir().mkpath(QDir(serverRoot.path()).filePath(QStringLiteral("16.05.2025"))));
    const TFetchResult result = fetch();
    EXPECT_EQ(result.messages, QStringList{TRetrievalCore::kKeinVerzeichnis});
    EXPECT_TRUE(result.noDirectory());
    EXPECT_FALSE(result.failed());
}

TEST_F(RetrievalCoreTest, AFileTheServerRefusesIsGivenUpAfterThreeFailedTransfers)
{
    // Listed last: a download that works after it would leave no message.
    writeLog(QStringLiteral("z.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    writeLog(QStringLiteral("b.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    refuse({QStringLiteral("z.xml")});

    // Each pass fails z.xml once more; only at the kMaxTransferFailures-th failure is it entered
    // as read and named with "nach 3 Fehlversuchen".
    for (int attempt = 1; attempt <= TRetrievalCore::kMaxTransferFailures; ++attempt) {
        SCOPED_TRACE(attempt);
        const TFetchResult result = fetch();
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(core->transferFailures().value(local(QStringLiteral("z.xml"))), attempt);
        const bool givenUp = attempt == TRetrievalCore::kMaxTransferFailures;
        EXPECT_EQ(core->oldFileList().contains(local(QStringLiteral("z.xml"))), givenUp);
        EXPECT_EQ(result.messages.join(u'|').contains(QStringLiteral("nach 3 Fehlversuchen")), givenUp)
            << result.messages.join(u'|').toStdString();
        // A refused transfer leaves no partial local file on any attempt.
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("z.xml")))) << "no partial file";
    }
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Bernd")});

    // Counted as read now: the next fetch does not ask for it and reports nothing.
    const TFetchResult quiet = fetch();
    EXPECT_TRUE(quiet.messages.isEmpty()) << quiet.messages.join(u'|').toStdString();

    // A new day gives it three new chances.
    clock = clock.addDays(1);
    // The reset also clears the transfer failure counts.
    core->ResetForNewDay(clock.date());
    EXPECT_TRUE(core->transferFailures().isEmpty());
}

TEST_F(RetrievalCoreTest, AFileThatArrivesAfterAFailureStartsCountingAfresh)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    refuse({QStringLiteral("a.xml")});
    fetch();
    fetch();
    // Two failures counted, still below the limit, so the file is asked for again.
    EXPECT_EQ(core->transferFailures().value(local(QStringLiteral("a.xml"))), 2);
    refuse({});
    const TFetchResult result = fetch();
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(u'|').toStdString();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    // A successful transfer removes the file's failure count entirely rather than lowering it.
    EXPECT_FALSE(core->transferFailures().contains(local(QStringLiteral("a.xml"))));
}

TEST_F(RetrievalCoreTest, ACompleteTransferIsImportedWhenTheServerKnowsNoTimeStamp)
{
    // The FTPS server rejects MDTM, so the step after the transfer fails while the file itself
    // arrives complete.
    startFtpsWithout(QStringLiteral("MDTM"));
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    const TFetchResult result = fetch();
    // The failed step is still reported ...
    ASSERT_EQ(result.messages.size(), 1);
    EXPECT_TRUE(result.messages.front().startsWith(QStringLiteral("Fehler beim Download: ")))
        << result.messages.front().toStdString();
    // ... but the flights reach the board, and the file is not fetched again.
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    // Though a download error is reported, the file counts as read, and its local copy is removed
    // after import.
    EXPECT_TRUE(core->oldFileList().contains(local(QStringLiteral("a.xml"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("a.xml"))));
}

TEST_F(RetrievalCoreTest, AFileLargerThanTheImporterTakesIsReportedOnceAndNeverDownloaded)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // Sparse: the listing tells 70 MB, the disk holds next to nothing.
    ASSERT_TRUE(QDir().mkpath(dayDir()));
    {
        QFile big(QDir(dayDir()).filePath(QStringLiteral("gross.xml")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 70,000,000 bytes is above 64 MiB, which is 67,108,864 bytes, so the listed size alone
        // exceeds the importer's cap.
        ASSERT_TRUE(big.resize(70LL * 1000 * 1000));
    }
    const TFetchResult first = fetch();
    ASSERT_EQ(first.messages.size(), 1);
    EXPECT_TRUE(first.messages.front().contains(QStringLiteral("\"gross.xml\" ist zu groß")))
        << first.messages.front().toStdString();
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gross.xml"))));
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});

    // The oversize file is already counted as read, so the second fetch says nothing.
    const TFetchResult second = fetch();
    EXPECT_TRUE(second.messages.isEmpty()) << second.messages.join(u'|').toStdString();
}

// The listing says a few bytes, the server sends without end: the transfer
// stops at the importer's cap and the file counts as read, said once a day.
TEST_F(RetrievalCoreTest, AFileThatKeepsComingPastTheCapIsReportedOnceAndCountsAsRead)
{
    // The server sends endlos.xml without end although its file on disk holds only the 7 bytes of
    // "<Ornak>".
    startSftp({QStringLiteral("--endless"), QStringLiteral("endlos.xml")});
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    writeRaw(QStringLiteral("endlos.xml"), "<Ornak>");

    const TFetchResult first = fetch();
    // The cap is given as "64,0 MiB", in German number format, in the single message.
    EXPECT_EQ(first.messages,
              QStringList{QStringLiteral(
                  "Die Datei \"endlos.xml\" ist größer als 64,0 MiB und wird nicht geladen.")});
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("endlos.xml"))));
    EXPECT_TRUE(core->oldFileList().contains(local(QStringLiteral("endlos.xml"))));
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});

    const TFetchResult second = fetch();
    EXPECT_TRUE(second.messages.isEmpty()) << second.messages.join(u'|').toStdString();
}

TEST_F(RetrievalCoreTest, ANameThatIsNotUtf8IsFetchedUnderItsOwnBytes)
{
    // The real server is needed here to serve a name whose bytes are not valid UTF-8.
    startSftp();
    ASSERT_TRUE(QDir().mkpath(dayDir()));
    // Latin-1 "ä", as an old phone or server might write it.
    const QByteArray name = QFile::encodeName(dayDir()) + "/Fl\xe4"
                                                          "che.xml";
    {
        // The file is created through std::ofstream with the raw name bytes; in the literal above,
        // "Fl\xe4" and "che.xml" are separate strings because a single "\xe4che" would read c and
        // e as further hex digits.
        std::ofstream out(name.toStdString(), std::ios::binary);
        const QByteArray xml =
            flightLogXml({pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
        out.write(xml.constData(), xml.size());
    }
    const TFetchResult result = fetch();
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(u'|').toStdString();
    EXPECT_EQ(pilots(), QStringList{QStringLiteral("Anna")});
    // The local name keeps the odd byte as "%E4", so the list of files read holds "Fl%E4che.xml".
    EXPECT_EQ(core->oldFileList(), QStringList{local(QStringLiteral("Fl%E4che.xml"))});
    // QTemporaryDir cannot name such a file to remove it.
    EXPECT_EQ(std::remove(name.constData()), 0);
}

TEST_F(RetrievalCoreTest, ABrokenFileEndsTheImportsOrIsReportedAndPassedOver)
{
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "go on after the error" : "stop at the error");
        // Each pass gets a fresh core and a cleared day directory, so nothing read in the first
        // pass carries over.
        makeCore(folder.transports());
        QDir(dayDir()).removeRecursively();
        writeLog(QStringLiteral("1.xml"),
                 {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
        // An unfinished XML file between two good ones, read in name order 1, 2, 3.
        writeRaw(QStringLiteral("2.xml"), "<Ornak><Eintrag>");
        writeLog(QStringLiteral("3.xml"),
                 {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});

        const TFetchResult result = fetch(goOn);
        // Whatever came before the broken file is taken.
        EXPECT_TRUE(core->oldFileList().contains(local(QStringLiteral("2.xml"))));
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("2.xml")))) << "read means gone from the folder";
        if (goOn) {
            EXPECT_TRUE(result.importError.isEmpty());
            EXPECT_TRUE(result.failed());
            // Going on, the broken file becomes the one message and both good files are imported.
            ASSERT_EQ(result.messages.size(), 1);
            EXPECT_TRUE(result.messages.front().contains(QStringLiteral("2.xml")))
                << result.messages.front().toStdString();
            EXPECT_EQ(pilots(), (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
            EXPECT_EQ(result.filesImported, 2);
        } else {
            // Stopping, the error goes to importError instead of messages, and 3.xml is left
            // unread for a later fetch.
            EXPECT_TRUE(result.importError.contains(QStringLiteral("2.xml")))
                << result.importError.toStdString();
            EXPECT_TRUE(result.messages.isEmpty());
            // Only rows from files imported before the broken one are counted.
            EXPECT_EQ(result.pilotsAdded, pilots().size());
            EXPECT_TRUE(QDir(tmpPath()).isEmpty()) << "files not begun are fetched again";
        }
    }
}

TEST_F(RetrievalCoreTest, ADirectoryTheServerWillNotListEndsTheFetchWithItsError)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // The test server refuses to list any directory named in this file, here today's.
    QFile list(QDir(serverRoot.path()).filePath(QStringLiteral("unlistable-dirs.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(today().toUtf8() + '\n');
    list.close();

    const TFetchResult result = fetch();
    ASSERT_EQ(result.messages.size(), 1);
    EXPECT_TRUE(result.messages.front().startsWith(QStringLiteral("Fehler beim FTP-Abruf: ")))
        << result.messages.front().toStdString();
    // A listing error fails the whole fetch, so nothing is read, not even a.xml.
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(pilots().isEmpty());
    EXPECT_TRUE(core->oldFileList().isEmpty());
}

TEST_F(RetrievalCoreTest, OnlyTheMessageOfTheLastDownloadRemains)
{
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        writeLog(QString::fromLatin1(name),
                 {pilotEntry(QString::fromLatin1(name), QStringLiteral("17.05.2025 14:30"))});
    // The folder server lists in name order.
    const QStringList order = {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml")};
    // Five refusal sets; only those containing c.xml, the last one listed, end with a message.
    const QStringList cases[] = {
        {order[0]}, {order[1]}, {order[2]}, {order[0], order[2]}, {order[0], order[1]}};
    for (const QStringList& refused : cases) {
        SCOPED_TRACE(refused.join(u',').toStdString());
        // Resetting the day per case lets all three files be read again and drops earlier failure
        // counts.
        core->ResetForNewDay(clock.date());
        refuse(refused);
        const TFetchResult result = fetch();
        // A failure followed by a successful download leaves no message.
        const bool lastRefused = refused.contains(order.last());
        ASSERT_EQ(result.messages.size(), lastRefused ? 1 : 0) << result.messages.join(u'|').toStdString();
        if (lastRefused) {
            EXPECT_TRUE(result.messages.front().startsWith(QStringLiteral("Fehler beim Download: ")));
        }
        // Every file not refused is imported whether or not an earlier one failed.
        EXPECT_EQ(pilots().size(), 3 - refused.size());
    }
}

TEST_F(RetrievalCoreTest, WhatTheImporterNotesIsAMessageOfThatFetchOnly)
{
    // Valid XML but not a flight log; with goOn the importer's note becomes a message of this
    // fetch.
    writeRaw(QStringLiteral("notiz.xml"), "<Notiz>kein Flugbuch</Notiz>");
    const TFetchResult first = fetch(true);
    EXPECT_EQ(first.messages, QStringList{QStringLiteral("notiz.xml ist keine Ornakdatei")});
    EXPECT_TRUE(first.failed());

    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // The note is not carried into the next fetch, which reports Ok.
    const TFetchResult second = fetch(true);
    EXPECT_TRUE(second.messages.isEmpty()) << second.messages.join(u'|').toStdString();
    EXPECT_EQ(second.status, TFetchStatus::Ok);
}

// A key is learned only when none is stored; a server showing another key than
// the stored one gets no login, and the fetch fails without reading anything.
TEST_F(RetrievalCoreTest, TheServerKeyIsLearnedOnlyAtAFirstConnection)
{
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // The folder server shows this key on every connection.
    folder.presentKey(QStringLiteral("SHA256:echt"));
    struct Case
    {
        const char* name;
        QString stored;
        QString learned;
        bool failed;
    };
    const Case cases[] = {
        {"none stored", QString(), QStringLiteral("SHA256:echt"), false},
        {"the same stored", QStringLiteral("SHA256:echt"), QString(), false},
        {"another stored", QStringLiteral("SHA256:falsch"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so a.xml is unread and each case imports it again.
        core->ResetForNewDay(clock.date());
        connection.ServerSchluessel = c.stored;
        const int loginsBefore = folder.logins();
        const TFetchResult result = fetch();
        // learnedServerSchluessel is set only when no key was stored; a matching stored key leaves
        // it empty.
        EXPECT_EQ(result.learnedServerSchluessel, c.learned);
        EXPECT_EQ(result.failed(), c.failed) << result.messages.join(u'|').toStdString();
        // With a different stored key the fetch fails before logging in, so the login count does
        // not move.
        EXPECT_EQ(folder.logins() - loginsBefore, c.failed ? 0 : 1);
        EXPECT_EQ(pilots(), c.failed ? QStringList() : QStringList{QStringLiteral("Anna")});
    }
}
