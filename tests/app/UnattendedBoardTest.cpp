/*
 * Tests the board as it runs unattended. In kiosk mode it rides out outages with a status line and
 * growing retry delays; in design mode an error stops the cycle with a message box. Further tests
 * cover import limits, scrolling during a slow fetch, the fetch journal, settings reloaded from
 * disk while the board runs, keeping the server's first key, and operating hours with the sleep
 * screen. waitUntil pumps the event loop so that reloads, timers and signals can act while a test
 * waits. captureMessage is installed as Qt's message handler around parts of some tests to record
 * log lines with their categories.
 */
#include "AppTestSupport.h"
#include "board/BoardColumns.h"
#include "board/BoardListView.h"
#include "board/SleepScreen.h"
#include "retrieval/FetchScheduler.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until done() holds or the time is up.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 10'000)
{
    QElapsedTimer waited;
    waited.start();
    // Each round handles events for up to 50 ms and then sleeps 10 ms; done() is asked once more
    // at the end, so a condition met in the last round still counts.
    while (!done() && waited.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

// Globals filled by captureMessage while it is installed; the tests clear them before use, since
// earlier tests may have left lines in them.
QStringList captured;
QStringList capturedWarnings;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Each line gets its category in front, so tests can pick the fetch journal out with the
    // "tavoren.abruf " prefix.
    captured << QString::fromUtf8(context.category) + u' ' + text;
    if (type == QtWarningMsg)
        capturedWarnings << text;
}

// Reads the settings as stored on disk, apart from the window's own copy, to show what was really
// saved.
TFtpDataRec storedSettings()
{
    TFtpDataRec stored;
    TViewerDBManager().LoadEinstellungen(stored);
    return stored;
}

} // namespace

class UnattendedBoardTest : public ServerBoardTest
{
protected:
    // adjust may change the server settings before they are stored; an empty std::function is
    // skipped.
    TTavorenDlg& startBoard(bool kiosk, const std::function<void(TFtpDataRec&)>& adjust = {})
    {
        TFtpDataRec settings = serverSettings();
        settings.Kiosk = kiosk;
        if (adjust)
            adjust(settings);
        provision(settings);
        return createWindow();
    }
    // The status line is read from the label's tooltip.
    QString statusText(const TTavorenDlg& w) const { return named<QLabel>(w, "lbStatus")->toolTip(); }
    // More rows than the pilots list shows at once.
    void writeThirtyPilots()
    {
        std::vector<LogEntry> many;
        // Starts 10:00 to 10:29, with the minute padded to two digits.
        for (int i = 0; i < 30; ++i)
            many.push_back(pilotEntry(QStringLiteral("Pilot %1").arg(i),
                                      QStringLiteral("17.05.2025 10:%1").arg(i, 2, 10, QLatin1Char('0'))));
        writeLog(QStringLiteral("a.xml"), many);
    }
};

TEST_F(UnattendedBoardTest, KioskRidesOutAServerOutageAndShowsHowFreshItIs)
{
    startSftp();
    // The port is kept so that the server can come back on the same address later.
    const quint16 port = server->port();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TFtpDataRec settings = serverSettings();
    settings.Kiosk = true;
    provision(settings);
    // The server stops before the window exists, so the start-up fetch already fails.
    server->stop();

    TTavorenDlg& w = createWindow();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(named<QToolButton>(w, "imageStart")->isEnabled()) << "the cycle goes on";
    EXPECT_TRUE(named<QLabel>(w, "lbStatus")->isVisibleTo(&w));
    // Worked: the outage began at 15:00 and the first retry is 30 seconds later, which still shows
    // as 15:00 because only minutes are shown.
    EXPECT_TRUE(statusText(w).startsWith(
        QStringLiteral("Abruf fehlgeschlagen seit 15:00 – nächster Versuch 15:00: ")))
        << statusText(w).toStdString();
    // The server's words and the hint, on one line.
    EXPECT_TRUE(statusText(w).endsWith(QStringLiteral(" / Prüfen Sie Ihre Internet/Wlan Verbindung")))
        << statusText(w).toStdString();
    // No good fetch yet, so the freshness label shows dashes instead of a time.
    EXPECT_EQ(named<QLabel>(w, "lbStand")->text(), QStringLiteral("Stand --:--"));
    EXPECT_TRUE(named<QLabel>(w, "lbStand")->isVisibleTo(&w));
    EXPECT_TRUE(w.scheduler().nextFetch().isValid());
    EXPECT_EQ(clock.msecsTo(w.scheduler().nextFetch()), 30'000);
    ASSERT_FALSE(statuses.isEmpty());
    // The statuses record keeps the failure line without the next-retry part.
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("Abruf fehlgeschlagen seit 15:00: ")));

    // Each further failure doubles the wait, up to the fetch interval of 2 minutes.
    for (const int expected : {60'000, 120'000, 120'000}) {
        clock = w.scheduler().nextFetch();
        fetch();
        EXPECT_EQ(clock.msecsTo(w.scheduler().nextFetch()), expected);
        EXPECT_TRUE(
            statusText(w).startsWith(QStringLiteral("Abruf fehlgeschlagen seit 15:00 – nächster Versuch ")));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(w.board().pilots().rows()->RowCount() == 0);

    startSftp(port);
    // The good fetch happens at 15:09, which the freshness label then shows.
    clock = QDateTime(clock.date(), QTime(15, 9));
    fetch();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              QStringList{QStringLiteral("Anna")});
    EXPECT_FALSE(named<QLabel>(w, "lbStatus")->isVisibleTo(&w));
    EXPECT_EQ(named<QLabel>(w, "lbStand")->text(), QStringLiteral("Stand 15:09"));
    // After a good fetch the wait returns to the full interval.
    EXPECT_EQ(clock.msecsTo(w.scheduler().nextFetch()), 2 * 60 * 1000);
    // A good fetch reports its time and its number of entries.
    EXPECT_EQ(statuses.last(), QStringLiteral("Stand 15:09, 1 Einträge"));

    // Midnight empties the board but not the time of the last good fetch.
    clock = QDateTime(clock.date().addDays(1), QTime(0, 0, 5));
    w.scheduler().tick();
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 0);
    EXPECT_EQ(named<QLabel>(w, "lbStand")->text(), QStringLiteral("Stand 15:09"));
}

TEST_F(UnattendedBoardTest, WithoutKioskAnOutageStopsTheBoardWithTheBox)
{
    startSftp();
    TFtpDataRec settings = serverSettings();
    provision(settings);
    server->stop();

    // While the box is open, an administrator changes the settings on disk:
    // the stopped cycle must not start behind the box.
    whileMessageShows = [&] {
        settings.FtpIntervall = 7;
        provision(settings);
        waitUntil([&] { return window->ftpData().FtpIntervall == 7; });
        EXPECT_FALSE(window->scheduler().nextFetch().isValid()) << "planned behind the box";
        EXPECT_FALSE(window->scheduler().isFetching()) << "fetching behind the box";
    };
    TTavorenDlg& w = createWindow();
    // The hook is cleared so that later boxes do not run it again.
    whileMessageShows = nullptr;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("Prüfen Sie"))) << messages.front().toStdString();
    EXPECT_EQ(w.ftpData().FtpIntervall, 7) << "the change arrived while the box was open";
    settle();
    EXPECT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    EXPECT_FALSE(w.scheduler().isRunning());
    EXPECT_FALSE(w.scheduler().isFetching());
    EXPECT_FALSE(anyTimerActive(w));
    EXPECT_FALSE(named<QLabel>(w, "lbStatus")->isVisibleTo(&w));
    // Neither kiosk line shows outside kiosk mode.
    EXPECT_FALSE(named<QLabel>(w, "lbStand")->isVisibleTo(&w));
}

TEST_F(UnattendedBoardTest, KioskReportsABrokenFileAndStillShowsTheOthers)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    // Elements are opened but never closed, so the importer rejects this file.
    writeRaw(QStringLiteral("kaputt.xml"), "<Ornak><Eintrag>");
    writeLog(QStringLiteral("z.xml"),
             {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});

    TTavorenDlg& w = startBoard(true);
    // In kiosk mode the broken file goes to the status line instead of a box, and the files on
    // both sides of it still arrive.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot),
              (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
    EXPECT_TRUE(statusText(w).contains(QStringLiteral("kaputt.xml"))) << statusText(w).toStdString();
    EXPECT_TRUE(w.scheduler().nextFetch().isValid());

    // The broken file is read; the next fetch is clean and clears the line.
    clock = clock.addSecs(30);
    fetch();
    EXPECT_FALSE(named<QLabel>(w, "lbStatus")->isVisibleTo(&w));
}

// A file past a bound of the importer costs the board nothing but a message
// naming it: with Kiosk at once, without it from the next fetch on.
TEST_F(UnattendedBoardTest, AFilePastAnImportBoundIsNamedAndTheOthersStillArrive)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        QString reason;
    };
    const Case cases[] = {
        {"too_many_entries", "<Ornak>" + QByteArray("<E/>").repeated(10'001) + "</Ornak>",
         QStringLiteral("Sie enthält mehr als 10.000 Einträge")},
        {"field_too_long", "<Ornak><E><PilotenName>" + QByteArray(4097, 'x') + "</PilotenName></E></Ornak>",
         QStringLiteral("Das Feld \"PilotenName\" des 1. Eintrags ist länger als 4 KiB")},
    };
    const QStringList both{QStringLiteral("Bernd"), QStringLiteral("Anna")};
    for (const Case& c : cases) {
        for (const bool kiosk : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (kiosk ? ", Kiosk" : ", design"));
            // Each pass starts with no window, no messages and an empty day folder on the server,
            // so earlier passes leave nothing behind.
            window.reset();
            messages.clear();
            QDir(QDir(serverRoot.path()).filePath(today())).removeRecursively();
            startSftp();
            writeLog(QStringLiteral("a.xml"),
                     {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
            writeRaw(QStringLiteral("m.xml"), c.xml);
            writeLog(QStringLiteral("z.xml"),
                     {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
            // This local shadows the named<> helper inside the loop.
            const QString named =
                QStringLiteral("Die Datei \"m.xml\" konnte nicht gelesen werden: ") + c.reason;

            TTavorenDlg& w = startBoard(kiosk);
            // Kiosk: no box, the reason in the status line, and both other files on the board at
            // once.
            if (kiosk) {
                EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
                EXPECT_TRUE(statusText(w).contains(named)) << statusText(w).toStdString();
                EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot), both);
            } else {
                // Design mode: one box, and the error ends the fetch, so files after m.xml in the
                // server's order arrive only with the next fetch.
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages.front().contains(named)) << messages.front().toStdString();
                // The server decides the order: what came after the refused file comes next time.
                clock = clock.addSecs(120);
                fetch();
                EXPECT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
                EXPECT_EQ(columnTexts(w.board().pilots().rows(), BoardColumn::Pilot), both);
            }
            // The refused file is remembered in both modes, so it is not read again.
            EXPECT_TRUE(w.scheduler().core().oldFileList().contains(localPath(QStringLiteral("m.xml"))));
            window.reset();
            server.reset();
        }
    }
}

TEST_F(UnattendedBoardTest, ListsKeepScrollingWhileAFetchWaitsForTheServer)
{
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk" : "design mode");
        startSftp();
        writeThirtyPilots();
        // A 10 ms scroll interval lets movement show quickly.
        TTavorenDlg& w = startBoard(kiosk, [](TFtpDataRec& s) { s.ScrollIntervall = 10; });
        ASSERT_TRUE(w.board().pilots().isScrolling());

        // freeze holds the server so that the fetch stays open while the test watches the list.
        server->freeze();
        w.scheduler().fetchNow();
        ASSERT_TRUE(w.scheduler().isFetching());
        const int offsetBefore = w.board().pilots().scrollOffset();
        const QString topBefore = w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr);
        // Movement shows either as a changed pixel offset or as a different row on top once a
        // whole row has scrolled through.
        const auto moved = [&] {
            return w.board().pilots().scrollOffset() != offsetBefore ||
                   w.board().pilots().rows()->GetItemText(0, BoardColumn::Nr) != topBefore;
        };
        EXPECT_TRUE(waitUntil(moved, 3000)) << "the pilots list stood still during the fetch";
        EXPECT_TRUE(w.scheduler().isFetching());
        // Stopping the frozen server ends the open fetch with an error.
        server->stop();
        waitForFetch();
        // Design mode shows the failure in its box once the fetch has ended.
        EXPECT_EQ(messages.size(), kiosk ? 0 : 1) << messages.join(u'|').toStdString();
        // All 30 rows stay on the board.
        EXPECT_EQ(w.board().pilots().rows()->RowCount(), 30);
        messages.clear();
    }
}

TEST_F(UnattendedBoardTest, IntervalsOfZeroOrLessStartNoTimer)
{
    startSftp();
    writeThirtyPilots();
    // Zero and negative intervals both mean that no timer is started.
    for (const int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        TTavorenDlg& w = startBoard(false, [interval](TFtpDataRec& s) {
            s.FtpIntervall = interval;
            s.ScrollIntervall = interval;
        });
        // The start fetches once; then no automatic fetch and a list that stands still.
        EXPECT_EQ(w.board().pilots().rows()->RowCount(), 30);
        // With 30 rows the list would need scrolling, yet it stands still because its interval is
        // not positive.
        EXPECT_TRUE(w.board().pilots().needsScrolling());
        EXPECT_FALSE(w.scheduler().nextFetch().isValid());
        EXPECT_FALSE(w.board().pilots().isScrolling());
        // The directors list keeps a positive interval, which does not come from the stored
        // setting.
        EXPECT_TRUE(w.board().directors().scrollInterval() > 0);
        // The countdown still watches the date, but shows no time.
        EXPECT_TRUE((w.scheduler().isRunning() && !w.scheduler().isPaused()));
        w.scheduler().tick();
        EXPECT_EQ(named<QLabel>(w, "lbInfo")->text(), QStringLiteral("Countdown: "));
        // A layout update does not switch scrolling back on.
        w.board().updateListLayout();
        EXPECT_FALSE(w.board().pilots().isScrolling());
    }
}

TEST_F(UnattendedBoardTest, FirstFetchRunsUnderAVisibleWindow)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    provision(serverSettings());
    bool visibleDuringFetch = false;
    // The window is created but not shown, so the signal can be connected before the first fetch,
    // which waits until the window shows.
    window = newWindow();
    // Records whether the window was visible at the moment the fetch began.
    QObject::connect(&window->scheduler(), &TFetchScheduler::fetchStarted,
                     [&] { visibleDuringFetch = window->isVisible(); });
    EXPECT_TRUE(window->isStartPending()) << "no fetch inside the window's creation";
    EXPECT_EQ(window->board().pilots().rows()->RowCount(), 0);
    showWindow();
    waitForFetch();
    EXPECT_TRUE(visibleDuringFetch);
    EXPECT_EQ(window->board().pilots().rows()->RowCount(), 1);
}

TEST_F(UnattendedBoardTest, EveryFetchWritesOneJournalLineWithoutThePassword)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30")),
              pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 15:05"))});
    captured.clear();
    // Installed before the window is built, so the start-up journal line is captured too; the
    // previous handler is put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    startBoard(false);
    writeLog(QStringLiteral("b.xml"), {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"),
                                                  QStringLiteral("17.05.2025 15:10"))});
    fetch();
    // The last fetch fails and gives the fifth journal line.
    server->stop();
    fetch();
    qInstallMessageHandler(previous);

    // Only journal lines; the trailing space in the filter keeps out other categories that start
    // the same way.
    const QStringList lines = captured.filter(QStringLiteral("tavoren.abruf "));
    ASSERT_EQ(lines.size(), 5) << captured.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("Tavoren startet, Version: " TAVOREN_PROJECT_VERSION ", Arbeitsordner ")));
    // The first fetch reads one file with two new entries.
    EXPECT_EQ(lines[1], QStringLiteral("tavoren.abruf Abruf 17.05.2025 15:00:00: 1 Dateien, 2 neue Einträge, "
                                       "0 Landezeiten übernommen"));
    // The first connection's key, once, kept after the fetch that learned it.
    EXPECT_EQ(lines[2],
              QStringLiteral("tavoren.abruf Schlüssel des Servers gespeichert: ") + shownServerKey());
    // b.xml only adds an end time to an existing entry: no new entries, and one landing time taken
    // over.
    EXPECT_EQ(lines[3], QStringLiteral("tavoren.abruf Abruf 17.05.2025 15:00:00: 1 Dateien, 0 neue Einträge, "
                                       "1 Landezeiten übernommen"));
    EXPECT_TRUE(lines[4].contains(
        QStringLiteral("0 Dateien, 0 neue Einträge, 0 Landezeiten übernommen; Meldungen: ")))
        << lines[4].toStdString();
    // The test password appears in no line.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("geheim"))) << line.toStdString();
}

TEST_F(UnattendedBoardTest, SettingsChangedOnDiskTakeEffectWhileTheBoardRuns)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard(false);

    // The provisioning tool, as an administrator runs it beside the board.
    QProcess tool;
    // TAVOREN_SETTINGS_TOOL is the provisioning tool's path, given by the build.
    tool.start(QStringLiteral(TAVOREN_SETTINGS_TOOL),
               {QStringLiteral("--dir"), workDir.path(), QStringLiteral("set"), QStringLiteral("--intervall"),
                QStringLiteral("7"), QStringLiteral("--scrollintervall"), QStringLiteral("30"),
                QStringLiteral("--pixelstep"), QStringLiteral("3"), QStringLiteral("--kiosk"),
                QStringLiteral("ja")});
    ASSERT_TRUE(tool.waitForFinished(30'000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The running board picks up the change without a restart; waitUntil gives its reload time.
    ASSERT_TRUE(waitUntil([&] { return w.ftpData().FtpIntervall == 7; })) << "not reloaded";
    EXPECT_EQ(w.scheduler().fetchIntervalMs(), 7 * 60 * 1000);
    EXPECT_TRUE(w.scheduler().nextFetch().isValid());
    EXPECT_EQ(w.board().pilots().scrollInterval(), 30);
    EXPECT_TRUE(w.ftpData().Kiosk);
    // Kiosk mode switched on by the tool shows the freshness label.
    EXPECT_TRUE(named<QLabel>(w, "lbStand")->isVisibleTo(&w));

    TFtpDataRec changed = w.ftpData();
    changed.FtpPasswort = QStringLiteral("neu");
    // A password changed on disk reaches the scheduler as well, for the next login.
    provision(changed);
    ASSERT_TRUE(waitUntil([&] { return w.ftpData().FtpPasswort == QStringLiteral("neu"); }));
    EXPECT_EQ(w.scheduler().settings().FtpPasswort, QStringLiteral("neu"))
        << "the next fetch logs in with it";
}

TEST_F(UnattendedBoardTest, ChangesOnDiskWaitForTheOpenDialogAndItsSaveWins)
{
    startSftp();
    writeLog(QStringLiteral("a.xml"),
             {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
    TTavorenDlg& w = startBoard(false);
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Speichern" : "Abbruch");
        // The settings dialog opens; while it is open, changes on disk must wait.
        w.menu().choose(TBoardMenu::Choice::Einstellungen);
        TViewerEinstellungenDlg* dialog = openSettingsDialog();
        ASSERT_NE(dialog, nullptr);

        TFtpDataRec changed = serverSettings();
        changed.FtpIntervall = save ? 9 : 8;
        provision(changed);
        // Expected to time out: 2.5 s without a reload counts as proof that the reload waits.
        EXPECT_FALSE(waitUntil([&] { return w.ftpData().FtpIntervall == changed.FtpIntervall; }, 2500))
            << "reloaded while the dialog is open";
        // No timer runs while the dialog is open.
        EXPECT_FALSE(anyTimerActive(w));

        dialog->SpinBoxFtpIntervall->setValue(5);
        (save ? dialog->btOk : dialog->btAbbruch)->click();
        settle();
        // Worked: a save stores the dialog's 5 over the 9 on disk; a cancel leaves the disk's 8,
        // which then arrives.
        const int expected = save ? 5 : 8;
        EXPECT_TRUE(waitUntil([&] { return w.ftpData().FtpIntervall == expected; }, 3000))
            << w.ftpData().FtpIntervall;
        // Let a reload that the dialog's own save causes run, then look again.
        waitUntil([] { return false; }, 1500);
        EXPECT_EQ(w.ftpData().FtpIntervall, expected);
        TFtpDataRec stored;
        TViewerDBManager().LoadEinstellungen(stored);
        // The database is checked too, not only the window's copy.
        EXPECT_EQ(stored.FtpIntervall, expected);
        EXPECT_TRUE(w.scheduler().nextFetch().isValid());
    }
}

TEST_F(BoardTest, KioskCheckBoxOfTheDialogIsStoredAndShowsTheFreshness)
{
    // Default settings, with kiosk mode off.
    provision(TFtpDataRec{});
    TTavorenDlg& w = createWindow();
    EXPECT_FALSE(named<QLabel>(w, "lbStand")->isVisibleTo(&w));
    w.menu().choose(TBoardMenu::Choice::Einstellungen);
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cbKiosk->isChecked());
    EXPECT_EQ(dialog->cbKiosk->text(), QStringLiteral("Kiosk-Betrieb"));
    dialog->cbKiosk->setChecked(true);
    dialog->btOk->click();
    settle();
    EXPECT_TRUE(w.ftpData().Kiosk);
    EXPECT_TRUE(named<QLabel>(w, "lbStand")->isVisibleTo(&w));
    TFtpDataRec stored;
    TViewerDBManager().LoadEinstellungen(stored);
    // The check box reaches the database.
    EXPECT_TRUE(stored.Kiosk);
}

// The board keeps the key its server showed first. A server that shows
// another key on the same address gets no password at any fetch, also after
// the board restarts; the administrator's "vergessen" lets the next fetch in.
TEST_F(UnattendedBoardTest, ServerWithAnotherKeyGetsNoPasswordUntilTheKeyIsForgotten)
{
    for (const bool ftps : {false, true}) {
        SCOPED_TRACE(ftps ? "ftps" : "sftp");
        window.reset();
        // Called before each server start so that each new server comes up with a different key,
        // as the assertion below requires.
        forgetServerKey();
        ftps ? startFtps() : startSftp();
        const quint16 port = server->port();
        writeLog(QStringLiteral("a.xml"),
                 {pilotEntry(QStringLiteral("Anna"), QStringLiteral("17.05.2025 14:30"))});
        // A pointer, not a reference, because the window is replaced after the restart below.
        TTavorenDlg* w = &startBoard(true);
        ASSERT_EQ(columnTexts(w->board().pilots().rows(), BoardColumn::Pilot),
                  QStringList{QStringLiteral("Anna")});
        const QString firstKey = shownServerKey();
        // The first key seen is stored both in the window's settings and on disk.
        EXPECT_EQ(w->ftpData().ServerSchluessel, firstKey);
        EXPECT_EQ(storedSettings().ServerSchluessel, firstKey);

        server->stop();
        forgetServerKey();
        ftps ? startFtps(port) : startSftp(port);
        const QString otherKey = shownServerKey();
        ASSERT_NE(otherKey, firstKey);
        writeLog(QStringLiteral("b.xml"),
                 {pilotEntry(QStringLiteral("Bernd"), QStringLiteral("17.05.2025 14:40"))});

        capturedWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        // This fetch meets the other key and fails; the restarted window then fails the same way
        // with the stored key.
        fetch();
        window.reset(); // the board restarts with the stored key
        w = &createWindow();
        qInstallMessageHandler(previous);
        // Both the restarted window's status line and the captured warnings must name the refusal,
        // both keys and the command that forgets the stored key.
        for (const QString& text : {statusText(*w), capturedWarnings.join(u'\n')}) {
            for (const QString& part :
                 {QStringLiteral("das Passwort wurde nicht gesendet"), firstKey, otherKey,
                  QStringLiteral("tavoren-settings --dir ORDNER set --serverschluessel vergessen")})
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << text.toStdString();
        }
        // One warning per fetch: the one above and the restarted window's start-up fetch.
        EXPECT_EQ(capturedWarnings.filter(QStringLiteral("Abruf ")).size(), 2)
            << capturedWarnings.join(u'\n').toStdString();
        // An empty login record shows that the server saw no login attempt, so the password never
        // left the board.
        EXPECT_EQ(loginAttempts(), QByteArray());
        EXPECT_TRUE(w->board().pilots().rows()->RowCount() == 0);
        EXPECT_EQ(storedSettings().ServerSchluessel, firstKey);

        QProcess tool;
        tool.start(QStringLiteral(TAVOREN_SETTINGS_TOOL),
                   {QStringLiteral("--dir"), workDir.path(), QStringLiteral("set"),
                    QStringLiteral("--serverschluessel"), QStringLiteral("vergessen")});
        ASSERT_TRUE(tool.waitForFinished(30'000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // The tool clears the stored key, and the board reloads it as empty.
        ASSERT_TRUE(waitUntil([&] { return w->ftpData().ServerSchluessel.isEmpty(); })) << "not reloaded";
        // With no stored key, the next fetch accepts the server's key and stores it.
        fetch();
        EXPECT_EQ(columnTexts(w->board().pilots().rows(), BoardColumn::Pilot),
                  (QStringList{QStringLiteral("Bernd"), QStringLiteral("Anna")}));
        EXPECT_FALSE(named<QLabel>(*w, "lbStatus")->isVisibleTo(w));
        EXPECT_EQ(w->ftpData().ServerSchluessel, otherKey);
        EXPECT_EQ(storedSettings().ServerSchluessel, otherKey);
        window.reset();
        server.reset();
        // The server root is emptied for the next pass.
        QDir(serverRoot.path()).removeRecursively();
        QDir().mkpath(serverRoot.path());
    }
}

// The whole board outside its operating hours: black but for the line, no
// fetch, the lists still; a tap and the provisioning tool wake it.
TEST_F(UnattendedBoardTest, ABoardStartedOutsideItsHoursRestsUntilATapOrTheToolWakesIt)
{
    startSftp();
    writeThirtyPilots();
    // The clock says 15:00.
    TTavorenDlg& w = startBoard(
        true, [](TFtpDataRec& s) { s.Betriebszeit = TBetriebszeit::fromMinutes(16 * 60, 21 * 60); });

    ASSERT_TRUE(w.scheduler().isAsleep());
    EXPECT_TRUE(w.sleepScreen().isVisible());
    // The sleep screen covers the whole window.
    EXPECT_EQ(w.sleepScreen().geometry(), w.rect());
    EXPECT_EQ(w.sleepScreen().text(), QStringLiteral("Ruhezeit bis 16:00"));
    EXPECT_EQ(statuses.back(), QStringLiteral("Ruhezeit bis 16:00"));
    // No fetch ran, so no file is remembered.
    EXPECT_TRUE(w.scheduler().core().oldFileList().isEmpty()) << "no fetch";
    EXPECT_FALSE(w.board().pilots().isScrolling());
    EXPECT_FALSE(w.board().directors().isScrolling());
    // What shows is the sleep screen alone: every pixel outside its line is black.
    const QImage shown = w.grab().toImage();
    const QRect line = w.sleepScreen().lineRect();
    int lit = 0;
    // Every third pixel in both directions is sampled to keep the check quick; any non-black pixel
    // outside the text line counts as lit.
    for (int y = 0; y < shown.height(); y += 3) {
        for (int x = 0; x < shown.width(); x += 3) {
            if (!line.contains(x, y) && shown.pixel(x, y) != qRgb(0, 0, 0))
                ++lit;
        }
    }
    EXPECT_EQ(lit, 0);

    // A tap: awake with a fetch, the lists move.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                      w.sleepScreen().mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w.sleepScreen(), &press);
    EXPECT_FALSE(w.scheduler().isAsleep());
    EXPECT_FALSE(w.sleepScreen().isVisible());
    waitForFetch();
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 30);
    EXPECT_TRUE(w.board().pilots().isScrolling());

    // Five minutes later it rests again and the lists stop.
    clock = clock.addSecs(5 * 60);
    w.scheduler().tick();
    ASSERT_TRUE(w.scheduler().isAsleep());
    EXPECT_TRUE(w.sleepScreen().isVisible());
    EXPECT_FALSE(w.board().pilots().isScrolling());

    // The provisioning tool, beside the running board: always on.
    QProcess tool;
    tool.start(QStringLiteral(TAVOREN_SETTINGS_TOOL),
               {QStringLiteral("--dir"), workDir.path(), QStringLiteral("set"),
                QStringLiteral("--betriebszeit"), QStringLiteral("immer")});
    ASSERT_TRUE(tool.waitForFinished(30'000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !w.scheduler().isAsleep(); })) << "not reloaded";
    EXPECT_FALSE(w.sleepScreen().isVisible());
    waitForFetch();
    EXPECT_TRUE(w.board().pilots().isScrolling());
    EXPECT_EQ(w.board().pilots().rows()->RowCount(), 30);
}
