/*
 * Test fixtures for the board window. BoardTest gives each test a fresh working folder, German
 * regional format, a controllable clock and seams that record messages and opened URLs. It also
 * provides helpers that pump the Qt event loop until a fetch has ended. ServerBoardTest adds a
 * local SFTP or FTPS test server with its own root and file folders, helpers that write log files
 * into day folders, and ways to read what the server recorded. The free functions find widgets and
 * dialogs for the tests.
 */
#include "AppTestSupport.h"

#include "TestServer.h"
#include "board/BoardListView.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

void BoardTest::SetUp()
{
    // An ASSERT failing here ends SetUp, and the test body does not run; the old folder is saved
    // for TearDown to return to.
    ASSERT_TRUE(workDir.isValid());
    fPreviousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    TRegionalFormat::setCurrent(TRegionalFormat::german());
}

void BoardTest::TearDown()
{
    // The window goes first, and settle gives events it left behind a turn before the working
    // folder changes back.
    window.reset();
    settle(); // lets dialogs and deferred deletions go
    QDir::setCurrent(fPreviousDir);
}

TTavorenSeams BoardTest::seams()
{
    TTavorenSeams result;
    // Returns the fixture's clock at each call, so a test that moves clock changes what the window
    // sees next.
    result.now = [this] {
        return clock;
    };
    // whileMessageShows runs inside the call, at the moment the program would be blocked on its
    // message box.
    result.showMessage = [this](const QString& text) {
        messages.append(text);
        if (whileMessageShows)
            whileMessageShows();
    };
    result.openUrl = [this](const QUrl& url) {
        openedUrls.append(url);
        // Every URL counts as opened.
        return true;
    };
    return result;
}

std::unique_ptr<TTavorenDlg> BoardTest::newWindow()
{
    auto board = std::make_unique<TTavorenDlg>(seams());
    // What main() hands to systemd.
    QObject::connect(&board->scheduler(), &TFetchScheduler::supervisorStatus, board.get(),
                     [this](const QString& status) { statuses.append(status); });
    return board;
}

void BoardTest::provision(const TFtpDataRec& settings)
{
    TViewerDBManager store;
    store.SaveEinstellungen(settings);
    store.SavePanelHeight(settings.pFlugleiterHeight);
}

TTavorenDlg& BoardTest::createWindow()
{
    // The previous window is destroyed before the new one is built.
    window.reset();
    window = newWindow();
    // As the program does: shown at once, the first fetch after the first paint.
    showWindow();
    waitForFetch();
    return *window;
}

void BoardTest::waitForFetch()
{
    QElapsedTimer waited;
    waited.start();
    // Busy while the window's first fetch has not yet started or the scheduler is still fetching.
    const auto busy = [this] {
        return window->isStartPending() || window->scheduler().isFetching();
    };
    // Gives up after 120 000 ms, handling events for up to 50 ms per pass with a short sleep
    // between passes.
    while (busy() && waited.elapsed() < 120'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // On failure the ASSERT returns from this function at once, and settle is skipped.
    ASSERT_FALSE(busy()) << "the fetch did not end";
    settle();
}

void BoardTest::fetch()
{
    window->scheduler().fetchNow();
    waitForFetch();
}

void BoardTest::showWindow()
{
    window->show();
    settle();
}

void BoardTest::settle()
{
    // Three passes, so that events posted while handling earlier ones also get a turn.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void ServerBoardTest::SetUp()
{
    BoardTest::SetUp();
    ASSERT_TRUE(serverRoot.isValid());
    ASSERT_TRUE(serverFiles.isValid());
}

void ServerBoardTest::TearDown()
{
    BoardTest::TearDown();
    // The server stops only after BoardTest::TearDown has destroyed the window.
    server.reset();
}

namespace {

QStringList serverFileArguments(const QDir& files, bool ftps, quint16 port)
{
    // Each start gets an empty log, so loginAttempts covers only this run.
    QFile::remove(files.filePath(QStringLiteral("server.log")));
    QStringList extra;
    // Port 0 passes no port argument.
    if (port != 0)
        extra << QStringLiteral("--port") << QString::number(port);
    // FTPS uses a certificate, writes a pin and logs commands; SFTP uses a host key, writes a
    // fingerprint and logs logins. Both write to the same shown-key and server.log paths.
    extra << (ftps ? QStringLiteral("--certificate") : QStringLiteral("--host-key"))
          << files.filePath(ftps ? QStringLiteral("certificate.pem") : QStringLiteral("host_key"))
          << (ftps ? QStringLiteral("--pin-out") : QStringLiteral("--fingerprint-out"))
          << files.filePath(QStringLiteral("shown-key"))
          << (ftps ? QStringLiteral("--command-log") : QStringLiteral("--auth-log"))
          << files.filePath(QStringLiteral("server.log"));
    return extra;
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void ServerBoardTest::startSftp(quint16 port)
{
    // User and password match those in serverSettings.
    server = TestServer::startSftp(serverRoot.path(), QStringLiteral("pilot"), QStringLiteral("geheim"), true,
                                   serverFileArguments(QDir(serverFiles.path()), false, port));
    useFtps = false;
}

void ServerBoardTest::startFtps(quint16 port)
{
    server = TestServer::startFtps(serverRoot.path(), QStringLiteral("pilot"), QStringLiteral("geheim"),
                                   serverFileArguments(QDir(serverFiles.path()), true, port));
    useFtps = true;
}

void ServerBoardTest::forgetServerKey()
{
    // Both kinds are removed, so the next start of either server shows a new key.
    QFile::remove(serverFiles.filePath(QStringLiteral("host_key")));
    QFile::remove(serverFiles.filePath(QStringLiteral("certificate.pem")));
}

QString ServerBoardTest::shownServerKey() const
{
    return QString::fromLatin1(fileContent(serverFiles.filePath(QStringLiteral("shown-key"))));
}

QByteArray ServerBoardTest::loginAttempts() const
{
    return TestServer::loginAttempts(serverFiles.filePath(QStringLiteral("server.log")));
}

// Needs a started server for its actual port; the mode follows whichever start function was called
// last.
TFtpDataRec ServerBoardTest::serverSettings() const
{
    TFtpDataRec settings;
    settings.FtpUrl = QStringLiteral("127.0.0.1");
    settings.FtpBenutzername = QStringLiteral("pilot");
    settings.FtpPasswort = QStringLiteral("geheim");
    settings.FtpPort = QString::number(server->port());
    settings.FtpVerzeichnis = QStringLiteral("/");
    settings.UseFTPS = useFtps;
    return settings;
}

void ServerBoardTest::writeLog(const QString& fileName, const std::vector<LogEntry>& entries,
                               const QString& day)
{
    writeRaw(fileName, flightLogXml(entries), day);
}

void ServerBoardTest::writeRaw(const QString& fileName, const QByteArray& content, const QString& day)
{
    // An empty day means the clock's date in dd.MM.yyyy form; the folder is created when missing.
    const QDir dayDir(QDir(serverRoot.path()).filePath(day.isEmpty() ? today() : day));
    ASSERT_TRUE(QDir().mkpath(dayDir.path()));
    QFile file(dayDir.filePath(fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write fails the test.
    ASSERT_EQ(file.write(content), content.size());
}

QString ServerBoardTest::localPath(const QString& fileName) const
{
    return QDir(QDir(workDir.path()).filePath(QStringLiteral("tmp"))).filePath(fileName);
}

bool anyTimerActive(const TTavorenDlg& window)
{
    const TFetchScheduler& cycle = window.scheduler();
    // A scheduled next fetch counts only while the scheduler is not paused; either scrolling list
    // also counts.
    return (cycle.nextFetch().isValid() && !cycle.isPaused()) || window.board().pilots().isScrolling() ||
           window.board().directors().isScrolling();
}

QListWidgetItem* menuItem(const TTavorenDlg& window, const char* text)
{
    const QList<QListWidgetItem*> items =
        named<QListWidget>(window, "lbMenu")->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    // Exactly one entry must match; none or several throw with the text.
    if (items.size() != 1)
        throw std::runtime_error(std::string("kein Menüeintrag ") + text);
    return items.front();
}

TViewerEinstellungenDlg* openSettingsDialog()
{
    // Returns the first visible top-level dialog of this type.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TViewerEinstellungenDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}
