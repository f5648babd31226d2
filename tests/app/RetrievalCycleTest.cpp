/*
 * Drives the board window through whole fetch cycles against a local SFTP or FTPS test server,
 * then checks the lists, labels, timers and remembered file list. Each test writes log files into
 * the server's day folder with writeLog or writeRaw. It builds the window with startBoard, which
 * stores the server settings before the window exists. It then steps the scheduler by moving the
 * fixture's clock and calling fetch, tick or fetchNow. The fixture's messages list collects the
 * board's user-facing messages, so an empty list means the cycle ran without error. expectWaiting
 * is the shared end state between two fetches.
 */
#include "AppTestSupport.h"
#include "board/BoardColumns.h"
#include "board/BoardListView.h"
#include "logdata/OrnakImportLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a flight-director entry: with the flugleiter flag set, the start-up test expects it in
// the directors list rather than among the pilots, and its model is a null string.
LogEntry director(const QString& name, const QString& start, const QString& notes)
{
    LogEntry e;
    e.pilot = name;
    e.start = start;
    e.flugleiter = true;
    e.modell = QString();
    e.notizen = notes;
    return e;
}

// Lists only regular files of a folder, sorted by name; a folder that does not exist gives an
// empty list, so an empty result also passes if the folder was never made.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class RetrievalCycleTest : public ServerBoardTest
{
protected:
    // The settings are stored before the window is created because the window reads them while it
    // is built, and the tests expect the returned window to have already run its start-up fetch.
    TTavorenDlg& startBoard()
    {
        provision(serverSettings());
        return createWindow();
    }
    // The state between fetches: the scheduler runs, a next fetch time is planned and the start
    // button is disabled; a stopped cycle enables the button again, as the error tests check.
    void expectWaiting(const TTavorenDlg& w)
    {
        EXPECT_TRUE(w.scheduler().isRunning());
        EXPECT_TRUE(w.scheduler().nextFetch().isValid());
        EXPECT_FALSE(named<QToolButton>(w, "imageStart")->isEnabled());
    }
};

TEST_F(RetrievalCycleTest, StartUpFillsTheBoardFromTodaysDirectory)
{
    startSftp();
    writeLog(QStringLiteral("anna.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    writeLog(QStringLiteral("leitung.xml"),
             {director(QStringLiteral("Clara"), QStringLiteral("17.05.2025 09:00"),
                       QStringLiteral("Platz\r\nNord"))});
    // The fourth argument puts this file into the previous day's folder, so its entry must never
    // reach today's board.
    writeLog(QStringLiteral("gestern.xml"),
             {pilotEntry(QStringLiteral("Gestern"), QStringLiteral("16.05.2025 10:00"))},
             QStringLiteral("16.05.2025"));

    TTavorenDlg& w = startBoard();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    expectWaiting(w);
    // isVisibleTo(&w) checks the label relative to the window, so it works whether or not the
    // window itself is on screen.
    EXPECT_FALSE(named<QLabel>(w, "lbKeinVerz")->isVisibleTo(&w));
    // Later start first; numbers follow the board order.
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Nr),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Start),
              (QStringList{QStringLiteral("15:05"), QStringLiteral("14:30")}));
    // No model is passed above, so the expected text is the one pilotEntry fills in.
    EXPECT_EQ(w.board().pilots().rows()->GetItemText(0, BoardColumn::Modell), QStringLiteral("Extra 300"));
    ASSERT_EQ(w.board().directors().rows()->RowCount(), 1);
    EXPECT_EQ(w.board().directors().rows()->GetItemText(0, BoardColumn::Flugleiter), QStringLiteral("Clara"));
    // The notes held a CR LF line break; the board shows it as one space, so "Platz\r\nNord"
    // becomes "Platz Nord".
    EXPECT_EQ(w.board().directors().rows()->GetItemText(0, BoardColumn::Bemerkung),
              QStringLiteral("Platz Nord"));
    // Imported files are deleted locally and remembered.
    EXPECT_TRUE(filesIn(QDir(workDir.path()).filePath(QStringLiteral("tmp"))).isEmpty());
    // Only the two files from today's folder count, not the previous day's, and they are
    // remembered by their local paths as localPath builds them.
    EXPECT_EQ(w.scheduler().core().oldFileList().size(), 2);
    EXPECT_TRUE(w.scheduler().core().oldFileList().contains(localPath(QStringLiteral("anna.xml"))));
}

TEST_F(RetrievalCycleTest, LaterFileWithAnEndTimeChangesOnlyThatRow)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    TTavorenDlg& w = startBoard();
    ASSERT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
    // As a scroll tick leaves it: Anna's row on top. Only a rebuild would undo that.
    w.board().pilots().rows()->MoveFirstRowToEnd();

    // Same pilot and same 14:30 start as an existing row, now with a 15:10 end, so the import
    // updates that row instead of adding a third.
    writeLog(QStringLiteral("b.xml"), {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"),
                                                  QStringLiteral("17.05.2025 15:10"))});
    clock = clock.addSecs(120);
    fetch();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // The order stays as the scroll left it, with the 14:30 row on top, which shows that the row
    // was changed in place and the list was not rebuilt.
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Anna"), QStringLiteral("Bernd")}));
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Ende),
              (QStringList{QStringLiteral("15:10"), QString()}));
    // Numbers keep their start-up assignment: the 14:30 row was number 2 and keeps it, though it
    // now stands first.
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Nr),
              (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    expectWaiting(w);
}

TEST_F(RetrievalCycleTest, FileReadOnceIsNotFetchedAgainButASimilarNameIs)
{
    startSftp();
    writeLog(QStringLiteral("a.xml.bak"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    ASSERT_EQ(w.board().pilots().rows()->RowCount(), 1);

    // Changed on the server after it was read: ignored for the rest of the day.
    writeLog(QStringLiteral("a.xml.bak"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Egon"), QStringLiteral("17.05.2025 16:00"))});
    // Its name is the start of the one already read, yet it is a different file.
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    fetch();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // The rewritten a.xml.bak added a 16:00 pilot that never appears; only the new a.xml adds a
    // row.
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
    // Both paths are remembered in import order, so matching is by the exact path: a.xml is not
    // mistaken for the longer a.xml.bak already read.
    EXPECT_EQ(w.scheduler().core().oldFileList(),
              (QStringList{localPath(QStringLiteral("a.xml.bak")), localPath(QStringLiteral("a.xml"))}));
}

// The new day is noticed by the countdown while waiting, or by the fetch itself.
TEST_F(RetrievalCycleTest, ChangeOfDateEmptiesTheBoardAndFetchesTheNewDay)
{
    // Both ways of noticing midnight run from the same start; each pass ends with server.reset()
    // so that the next pass's startSftp brings up a fresh server.
    for (const bool countdownTicksFirst : {true, false}) {
        SCOPED_TRACE(countdownTicksFirst ? "countdown tick, then fetch" : "fetch only");
        // The next fetch is due at 00:01, after midnight.
        clock = QDateTime(QDate(2025, 5, 17), QTime(23, 59));
        startSftp();
        writeLog(QStringLiteral("a.xml"),
                 {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
        TTavorenDlg& w = startBoard();
        ASSERT_EQ(w.board().pilots().rows()->RowCount(), 1);

        clock = QDateTime(QDate(2025, 5, 18), QTime(0, 0, 5));
        // In the first pass the countdown tick alone notices the new day and clears the board
        // before any fetch; in the second pass only the fetch can notice it.
        if (countdownTicksFirst) {
            w.scheduler().tick();
            // After the date change the countdown shows no time, just the label and a trailing
            // space.
            EXPECT_EQ(named<QLabel>(w, "lbInfo")->text(), QStringLiteral("Countdown: "));
            EXPECT_EQ(w.board().pilots().rows()->RowCount(), 0);
            EXPECT_EQ(w.scheduler().core().aktuelleEintraege().Count(), 0);
            // Rows, in-memory entries and remembered files are cleared together, so yesterday's
            // file names can be read again today; with no rows the list stops scrolling.
            EXPECT_TRUE(w.scheduler().core().oldFileList().isEmpty());
            EXPECT_FALSE(w.board().pilots().isScrolling());
        }

        // The same file name on the new day is fetched again.
        writeLog(QStringLiteral("a.xml"),
                 {pilotEntry(QStringLiteral("Dora"), QStringLiteral("18.05.2025 08:15"))});
        fetch();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
                  QStringList{QStringLiteral("Dora")});
        // Only the new day's a.xml is remembered in both passes, so in the fetch-only pass the
        // fetch itself resets the remembered list before it imports.
        EXPECT_EQ(w.scheduler().core().oldFileList(), QStringList{localPath(QStringLiteral("a.xml"))});
        expectWaiting(w);
        server.reset();
    }
}

TEST_F(RetrievalCycleTest, NextFetchIsCountedFromTheEndOfTheLastOne)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    ASSERT_EQ(w.board().pilots().rows()->RowCount(), 1);
    // fetchNow starts a fetch outside the countdown; the clock moves 10 seconds while it runs, and
    // the next fetch is counted from where it ended.
    w.scheduler().fetchNow();
    clock = clock.addSecs(10); // the fetch takes its time
    waitForFetch();
    w.scheduler().tick();
    // Worked: with the 2-minute interval counted from the end of the fetch, the countdown shows
    // 00:02:00 right after it, not 00:01:50.
    EXPECT_EQ(named<QLabel>(w, "lbInfo")->text(), QStringLiteral("Countdown: 00:02:00"));
    clock = clock.addSecs(90);
    w.scheduler().tick();
    // 90 seconds later, 120 − 90 = 30 seconds remain.
    EXPECT_EQ(named<QLabel>(w, "lbInfo")->text(), QStringLiteral("Countdown: 00:00:30"));
}

TEST_F(RetrievalCycleTest, MissingDayDirectoryShowsTheNoticeAndKeepsTheCycleRunning)
{
    startSftp();
    // Only the previous day's folder exists on the server, so today's folder is missing at
    // start-up.
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("16.05.2025 14:30"))},
             QStringLiteral("16.05.2025"));
    TTavorenDlg& w = startBoard();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // A missing day folder is no error: there is no message, the notice label shows and the cycle
    // keeps waiting.
    EXPECT_TRUE(named<QLabel>(w, "lbKeinVerz")->isVisibleTo(&w));
    expectWaiting(w);

    // Writing today's file creates today's folder; the next fetch finds it and hides the notice
    // again.
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    fetch();
    EXPECT_FALSE(named<QLabel>(w, "lbKeinVerz")->isVisibleTo(&w));
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 1);
}

TEST_F(RetrievalCycleTest, WrongPasswordShowsOneMessageAndStopsTheCycle)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TFtpDataRec settings = serverSettings();
    // Only the password differs from the running server's data, so the login is what fails.
    settings.FtpPasswort = QStringLiteral("falsch");
    provision(settings);
    TTavorenDlg& w = createWindow();
    // A failed login gives exactly one message and stops the cycle: no timer runs, and the start
    // button is enabled again for a manual restart.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.front().isEmpty());
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 0);
}

TEST_F(RetrievalCycleTest, ServerGoneStopsTheCycleAndTheBoardKeepsItsRows)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("16.05.2025 14:30"))},
             QStringLiteral("16.05.2025"));
    TTavorenDlg& w = startBoard();
    ASSERT_TRUE(named<QLabel>(w, "lbKeinVerz")->isVisibleTo(&w));
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    fetch();
    ASSERT_EQ(w.board().pilots().rows()->RowCount(), 1);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // Rows already on the board stay after the server goes away, while the failed fetch stops the
    // cycle.
    server->stop();
    fetch();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("Prüfen Sie Ihre Internet/Wlan Verbindung")))
        << messages.front().toStdString();
    // The single message carries the hint about the connection, with no line break at its end.
    EXPECT_FALSE(messages.front().endsWith(u'\n'));
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_FALSE(named<QLabel>(w, "lbKeinVerz")->isVisibleTo(&w));
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              QStringList{QStringLiteral("Anna")});
}

TEST_F(RetrievalCycleTest, MalformedFileIsReportedOnceAndTheOthersArriveLater)
{
    startSftp();
    // An element is opened but never closed, so the importer rejects this file.
    writeRaw(QStringLiteral("kaputt.xml"), QByteArray("<Ornak><Eintrag><PilotenName>X</Eintrag>"));
    writeLog(QStringLiteral("gut.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    // The start-up fetch survives the error; the handler shows it and the cycle waits.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("kaputt.xml"))) << messages.front().toStdString();
    expectWaiting(w);
    // The server decides the order; a file read before the broken one is on the board, not only in memory.
    const bool gutFirst = w.scheduler().core().oldFileList().contains(localPath(QStringLiteral("gut.xml")));
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), gutFirst ? 1 : 0);
    EXPECT_EQ(w.scheduler().core().aktuelleEintraege().Count(), gutFirst ? 1 : 0);

    // This fetch brings gut.xml if it came after the broken file, and it does not read kaputt.xml
    // again, so no second message appears.
    fetch();
    EXPECT_EQ(messages.size(), 1) << "the broken file is not fetched again today";
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              QStringList{QStringLiteral("Anna")});
    // Read means gone: no copy of it piles up in the working folder.
    EXPECT_FALSE(QFileInfo::exists(localPath(QStringLiteral("kaputt.xml"))));
}

// A fetch started by the timer raises through the event loop: the one handler shows it, the cycle waits.
TEST_F(RetrievalCycleTest, ErrorOfATimedFetchIsShownAndTheCycleGoesOn)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // Written after start-up, so only the timed fetch finds it.
    writeRaw(QStringLiteral("neu.xml"), QByteArray("<Ornak><Eintrag>"));

    // Setting the clock to the planned time makes the next tick start the fetch, as the running
    // countdown would.
    clock = w.scheduler().nextFetch();
    w.scheduler().tick();
    waitForFetch();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("neu.xml"))) << messages.front().toStdString();
    expectWaiting(w);
    // The start-up row survives the failed import.
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 1);
}

TEST_F(RetrievalCycleTest, StopAndStartFetchesAtOnceWithoutRereadingFiles)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    // Stop halts every timer but keeps the rows; Start then fetches at once instead of waiting for
    // the countdown.
    named<QToolButton>(w, "imageStop")->click();
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 1) << "stopping keeps the rows";

    writeLog(QStringLiteral("b.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    named<QToolButton>(w, "imageStart")->click();
    waitForFetch();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // Two rows, not three: a.xml is remembered and not read again, and only b.xml is new.
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 2);
    expectWaiting(w);
}

TEST_F(RetrievalCycleTest, FtpsServerFillsTheBoardToo)
{
    // Same flow as the SFTP start-up test, only over FTPS.
    startFtps();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              QStringList{QStringLiteral("Anna")});
    expectWaiting(w);
}

TEST_F(RetrievalCycleTest, FileWhoseDownloadFailedArrivesWithTheNextFetch)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    writeLog(QStringLiteral("b.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    // The server refuses to open a.xml for now.
    QFile refused(QDir(serverRoot.path()).filePath(QStringLiteral("refused-files.txt")));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    refused.write("a.xml\n");
    refused.close();

    TTavorenDlg& w = startBoard();
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              QStringList{QStringLiteral("Bernd")});
    // A failed download is not remembered, so the file is tried again once the server allows it.
    EXPECT_FALSE(w.scheduler().core().oldFileList().contains(localPath(QStringLiteral("a.xml"))));
    // Depending on the server's order the failure was the last download (one
    // message, cycle stopped) or not (no message); it is never an import error.
    for (const QString& message : std::as_const(messages))
        EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler beim Download: "))) << message.toStdString();

    ASSERT_TRUE(refused.remove());
    messages.clear();
    // Either the failure stopped the cycle, so the start button is enabled and gets clicked, or
    // the cycle still runs and fetchNow starts a fetch; both fetch at once.
    if (named<QToolButton>(w, "imageStart")->isEnabled())
        named<QToolButton>(w, "imageStart")->click();
    else
        w.scheduler().fetchNow();
    waitForFetch();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // a.xml now arrives, and its 14:30 start puts it below the 15:05 row.
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
}
