/*
 * Drives TFtpManager against SFTP and FTPS test servers through connecting, listing, changing
 * directory, download, upload, rename, delete and mkdir, and through the failures of each. The
 * parameterised suite starts both servers once over one shared temporary tree, and Transport holds
 * what differs between the protocols. SetUp gives each test a fresh local folder and its own
 * server folder under "work", so tests that change files never meet. Standalone tests start their
 * own servers to cover plain FTP refusing TLS, logging without a presenter, a dropped connection,
 * names with line breaks and FTPS without MLSD.
 */
#include "QtPrinters.h"
#include "TestServer.h"
#include "remote/FtpLib.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The expected local times below are Berlin's, whatever the machine's zone.
const bool kBerlinTime = [] {
    // Runs during static initialisation, before any test, so every local-time conversion in the
    // process follows Berlin's rules.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("geheim 1");
// Socket-level failures must end LastError with this text; protocol-level failures must not.
const QString kHint = QStringLiteral("\r\nPrüfen Sie Ihre Internet/Wlan Verbindung");
// A non-ASCII name with a space, to check name encoding on both protocols.
const QString kUnicodeName = QStringLiteral("Flüge Ä.xml");
// Just before the switch to summer time in Berlin: 03:59:59 local.
const QDateTime kServerTime(QDate(2024, 3, 31), QTime(1, 59, 59), Qt::UTC);

// Creates missing parent folders. The modification time is set only when a valid time is passed;
// otherwise it stays at the time of writing.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
    // Flush first, or the buffered write moves the time on again at close.
    ASSERT_TRUE(file.flush());
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns a visible marker for a missing file so that a failed comparison prints something
    // readable instead of an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// File lists carry Filename and directory lists carry Dirname, and the list type picks the field
// at compile time. Sorting makes the server's order irrelevant.
template <typename List> QStringList sortedNames(const List& list)
{
    QStringList names;
    for (const auto& entry : list) {
        if constexpr (std::is_same_v<List, TListOfFtpFileData>) {
            names << entry->Filename;
        } else {
            names << entry->Dirname;
        }
    }
    names.sort();
    return names;
}

// A local port nothing listens on.
quint16 closedPort()
{
    // The address is zeroed, so sin_port is 0 and the kernel picks a free loopback port.
    // getsockname reads that port back, and close releases it, so nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The expectations that differ between the two protocols, checked by the parameterised tests
// against the shared tree.
struct Transport
{
    const char* name;
    bool ftps;
    // What the start directory lists. The FTP server reports a symbolic link
    // as the file it points to and lists no "." or "..".
    QStringList rootFiles;
    QStringList rootDirs;
    QString startDirForConfiguredSub; // AktDir after Connect with FtpDir "/sub"
};

// Lets gtest print a parameter by its name instead of by its raw bytes.
void PrintTo(const Transport& transport, std::ostream* os)
{
    *os << transport.name;
}

// SFTP lists "." and ".." as directories and does not list "link" as a file. FTPS lists the link
// as a file. rootDirs are compared without sorting, so each must already be in sorted order; "."
// sorts before letters.
const Transport kTransports[] = {
    {"sftp",
     false,
     {QStringLiteral("a.txt"), kUnicodeName},
     {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("sub"), QStringLiteral("work")},
     QStringLiteral("/sub/")},
    {"ftps",
     true,
     {QStringLiteral("a.txt"), kUnicodeName, QStringLiteral("link")},
     {QStringLiteral("sub"), QStringLiteral("work")},
     QStringLiteral("/")},
};

// Both servers serve one folder, shared by all tests of the suite; tests that
// change files work in their own folder under "work".
class FtpManagerTest : public ::testing::TestWithParam<Transport>
{
public:
    // Builds the shared tree once. a.txt and the Unicode file carry kServerTime. The tree also
    // holds sub/inner.txt, the empty folders sub/deep and work, and "link", a relative symbolic
    // link to a.txt. Both servers are released into raw static pointers because the suite hooks
    // are static; TearDownTestSuite deletes them.
    static void SetUpTestSuite()
    {
        sRoot = new QTemporaryDir();
        const QString root = sRoot->path();
        writeFile(root + QStringLiteral("/a.txt"), "alpha\n", kServerTime);
        // The content holds NUL bytes, so its length of 6 is passed explicitly rather than taken
        // from the literal.
        writeFile(root + u'/' + kUnicodeName, QByteArray("\xff\xfe<\0O\0", 6), kServerTime);
        writeFile(root + QStringLiteral("/sub/inner.txt"), "inner");
        QDir().mkpath(root + QStringLiteral("/sub/deep"));
        QDir().mkpath(root + QStringLiteral("/work"));
        QFile::link(QStringLiteral("a.txt"), root + QStringLiteral("/link"));
        sSftp = TestServer::startSftp(root, kUser, kPassword).release();
        sFtps = TestServer::startFtps(root, kUser, kPassword).release();
    }

    static void TearDownTestSuite()
    {
        delete sSftp;
        delete sFtps;
        delete sRoot;
    }

protected:
    void SetUp() override
    {
        fLocal = std::make_unique<QTemporaryDir>();
        // For a parameterised test the gtest name is "Test/sftp" or "Test/ftps", and the section
        // before '/' keeps only the test name. Example:
        // "work/sftp_DownloadWithDeleteRemovesTheRemoteFile". The transport prefix is needed
        // because both servers serve the same folder.
        fWorkName =
            QStringLiteral("work/%1_%2")
                .arg(QString::fromLatin1(GetParam().name),
                     QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                         .section(u'/', 0, 0));
        QDir().mkpath(serverPath(fWorkName));
    }

    static QString serverPath(const QString& relative) { return sRoot->path() + u'/' + relative; }
    QString localPath(const QString& name) const { return fLocal->path() + u'/' + name; }
    // Chooses between the two suite servers by the transport parameter.
    QString port() const { return QString::number((GetParam().ftps ? sFtps : sSftp)->port()); }

    std::unique_ptr<TFtpManager> makeManager(const QString& ftpDir = QStringLiteral("/"),
                                             TFtpMessagePresenter presenter = {},
                                             const QString& portText = {})
    {
        // A null portText means the suite server's port; a test passes its own port when it runs a
        // private server.
        auto manager =
            std::make_unique<TFtpManager>(GetParam().ftps, QStringLiteral("127.0.0.1"), kUser, kPassword,
                                          portText.isNull() ? port() : portText, ftpDir, presenter);
        // When no presenter is given, the manager is made silent, so a recorded failure does not
        // reach the log either.
        manager->setSilentMode(!presenter);
        return manager;
    }

    // A connected manager whose current directory is this test's own folder.
    std::unique_ptr<TFtpManager> managerInWorkFolder(TFtpMessagePresenter presenter = {})
    {
        auto manager = makeManager(QStringLiteral("/"), presenter);
        EXPECT_TRUE(manager->Connect(true)) << manager->LastError().toStdString();
        // Goes down from "/" into this test's own folder.
        manager->OpenDir(fWorkName);
        return manager;
    }

    static QTemporaryDir* sRoot;
    static TestServer* sSftp;
    static TestServer* sFtps;
    std::unique_ptr<QTemporaryDir> fLocal;
    QString fWorkName;
};

QTemporaryDir* FtpManagerTest::sRoot = nullptr;
TestServer* FtpManagerTest::sSftp = nullptr;
TestServer* FtpManagerTest::sFtps = nullptr;

TEST_P(FtpManagerTest, ConnectListsStartDirectoryThenSubDirectory)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->Connect(true)) << manager->LastError().toStdString();
    EXPECT_TRUE(manager->isConnected());
    // A successful Connect leaves LastError empty.
    EXPECT_EQ(manager->LastError(), u"");
    EXPECT_EQ(manager->AktDir(), u"/");
    QStringList expectedFiles = GetParam().rootFiles;
    expectedFiles.sort();
    EXPECT_EQ(sortedNames(manager->FileList()), expectedFiles);
    EXPECT_EQ(sortedNames(manager->DirList()), GetParam().rootDirs);

    const TFtpFileData* a = manager->GetFileData(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Path, u"/");
    // The listed time equals kServerTime to the second here, unlike the date-only LIST fallback at
    // the end of this file.
    EXPECT_EQ(a->ModifiedUtcSecs, kServerTime.toSecsSinceEpoch());

    manager->OpenDir(QStringLiteral("sub"));
    EXPECT_EQ(manager->AktDir(), u"/sub/");
    EXPECT_EQ(sortedNames(manager->FileList()), QStringList{QStringLiteral("inner.txt")});
    ASSERT_EQ(manager->FileList().Count(), 1);
    // Entries carry the directory without a trailing slash, while AktDir keeps one.
    EXPECT_EQ(manager->FileList()[0].Path, u"/sub");
    EXPECT_TRUE(manager->DirExists(QStringLiteral("deep")));

    // A failed OpenDir throws TFtpError and leaves the current directory unchanged, as the next
    // check shows.
    EXPECT_THROW(manager->OpenDir(QStringLiteral("gibt-es-nicht")), TFtpError);
    EXPECT_EQ(manager->AktDir(), u"/sub/");

    manager->Disconnect();
    EXPECT_FALSE(manager->isConnected());
    // The configured directory is where SFTP starts; FTPS starts at login.
    auto configured = makeManager(QStringLiteral("/sub"));
    ASSERT_TRUE(configured->Connect(false)) << configured->LastError().toStdString();
    EXPECT_EQ(configured->AktDir(), GetParam().startDirForConfiguredSub);
    // Connect(false) leaves the file list empty here, even where the start directory is /sub/ and
    // holds inner.txt.
    EXPECT_EQ(configured->FileList().Count(), 0);
}

TEST_P(FtpManagerTest, BlanksAroundHostUserAndPasswordAreIgnored)
{
    // Tabs, spaces and a newline around host, user and password must be trimmed before use.
    TFtpManager manager(GetParam().ftps, QStringLiteral(" 127.0.0.1\t"), u"\t"_qs + kUser + u"  "_qs,
                        u" "_qs + kPassword + u"\n"_qs, port(), QStringLiteral("/"));
    manager.setSilentMode(true);
    EXPECT_TRUE(manager.Connect(false)) << manager.LastError().toStdString();
}

TEST_P(FtpManagerTest, ConnectFailuresAreRecordedWithTheHintOnlyForSocketErrors)
{
    struct Case
    {
        const char* label;
        QString password;
        QString port;
        bool socketError;
    };
    // A wrong password is refused by the server after the connection is made, so it gets no hint.
    // A closed port fails at the socket and gets the hint. A port above 65535 is refused before
    // any connection attempt.
    const Case cases[] = {
        {"wrong password", QStringLiteral("falsch"), port(), false},
        {"refused port", kPassword, QString::number(closedPort()), true},
        // 65536 beyond the server's port would reach the server once cut to 16 bits.
        {"port beyond 65535", kPassword, QString::number(65536 + port().toInt()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList shown;
        TFtpManager manager(GetParam().ftps, QStringLiteral("127.0.0.1"), kUser, c.password, c.port,
                            QStringLiteral("/"), [&shown](const QString& text) { shown << text; });
        EXPECT_FALSE(manager.Connect(true));
        EXPECT_FALSE(manager.isConnected());
        const QString error = manager.LastError();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(error.endsWith(kHint), c.socketError) << error.toStdString();
        // The presenter is called exactly once, with the same text that LastError returns.
        EXPECT_EQ(shown, QStringList{error});
    }
}

TEST_P(FtpManagerTest, FailedDownloadRemovesOldLocalFileAndIsShownOncePerRecording)
{
    // Both modes must remove the stale file. Silent mode also keeps the presenter from being
    // called at all.
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "shown");
        QStringList shown;
        auto manager = makeManager(QStringLiteral("/"), [&shown](const QString& text) { shown << text; });
        manager->setSilentMode(silent);
        ASSERT_TRUE(manager->Connect(true));
        const QString target = localPath(QStringLiteral("fehlt.txt"));
        // A leftover local copy must not survive a failed download, where it could pass for a
        // fresh file.
        writeFile(target, "from an earlier run");

        EXPECT_FALSE(manager->DownloadFile(QStringLiteral("fehlt.txt"), target, false));
        EXPECT_TRUE(manager->LastError().startsWith(u"Fehler beim Download: "))
            << manager->LastError().toStdString();
        EXPECT_FALSE(QFile::exists(target));
        if (silent) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        // SFTP first records the server's refusal, then the download's own text.
        const qsizetype expectedCalls = GetParam().ftps ? 1 : 2;
        ASSERT_EQ(shown.size(), expectedCalls);
        EXPECT_EQ(shown.last(), manager->LastError());
        if (!GetParam().ftps) {
            EXPECT_EQ(shown.first(), u"Client Error: SFTP server: No such file or directory");
        }
    }
}

TEST_P(FtpManagerTest, GoodDownloadAfterFailuresClearsErrorAndKeepsRemoteTime)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->Connect(true));
    const QString target = localPath(QStringLiteral("ziel.xml"));
    // Two failures in a row, then a success, which must clear LastError.
    EXPECT_FALSE(manager->DownloadFile(QStringLiteral("nope1"), target, false));
    EXPECT_FALSE(manager->DownloadFile(QStringLiteral("nope2"), target, false));
    ASSERT_TRUE(manager->DownloadFile(kUnicodeName, target, false)) << manager->LastError().toStdString();
    EXPECT_EQ(manager->LastError(), u"");
    EXPECT_EQ(readFile(target), QByteArray("\xff\xfe<\0O\0", 6));
    // Two-second resolution, rounded down.
    EXPECT_EQ(QFileInfo(target).lastModified().toUTC(), kServerTime.addSecs(-1));
    // Downloading without delete leaves the server's file in place.
    EXPECT_TRUE(QFile::exists(serverPath(kUnicodeName)));
}

TEST_P(FtpManagerTest, DownloadWithDeleteRemovesTheRemoteFile)
{
    auto manager = managerInWorkFolder();
    writeFile(serverPath(fWorkName + QStringLiteral("/weg.xml")), "payload");
    const QString target = localPath(QStringLiteral("weg.xml"));
    ASSERT_TRUE(manager->DownloadFile(QStringLiteral("weg.xml"), target, true))
        << manager->LastError().toStdString();
    EXPECT_EQ(readFile(target), "payload");
    EXPECT_FALSE(QFile::exists(serverPath(fWorkName + QStringLiteral("/weg.xml"))));
}

TEST_P(FtpManagerTest, ServerGoneBetweenCalls)
{
    // A private server, so that stopping it does not affect the shared servers that the other
    // tests use.
    auto server = GetParam().ftps ? TestServer::startFtps(sRoot->path(), kUser, kPassword)
                                  : TestServer::startSftp(sRoot->path(), kUser, kPassword);
    auto manager = makeManager(QStringLiteral("/"), {}, QString::number(server->port()));
    ASSERT_TRUE(manager->Connect(true));
    const int filesBefore = manager->FileList().Count();
    ASSERT_GT(filesBefore, 0);
    server->stop();

    // The failed download must leave no local file behind.
    EXPECT_FALSE(manager->DownloadFile(QStringLiteral("a.txt"), localPath(QStringLiteral("a.txt")), false));
    EXPECT_TRUE(manager->LastError().startsWith(u"Fehler beim Download: "));
    EXPECT_FALSE(QFile::exists(localPath(QStringLiteral("a.txt"))));

    // Reconnecting to the stopped server fails at the socket, so LastError carries the hint.
    EXPECT_FALSE(manager->Connect(true));
    EXPECT_TRUE(manager->LastError().endsWith(kHint)) << manager->LastError().toStdString();
    // A caller that ignores the result still reads the earlier listing.
    EXPECT_EQ(manager->FileList().Count(), filesBefore);

    // With the connection gone, changing directory throws.
    EXPECT_THROW(manager->OpenDir(QStringLiteral("sub")), TFtpError);
}

// A server that keeps its connection open but never answers must not hang
// the board: the call gives up after the 30 s time-out.
TEST_P(FtpManagerTest, SilentServerTimesOut)
{
    auto server = GetParam().ftps ? TestServer::startFtps(sRoot->path(), kUser, kPassword)
                                  : TestServer::startSftp(sRoot->path(), kUser, kPassword);
    auto manager = makeManager(QStringLiteral("/"), {}, QString::number(server->port()));
    ASSERT_TRUE(manager->Connect(true)) << manager->LastError().toStdString();
    // The server keeps the connection open but no longer answers anything.
    server->freeze();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(manager->DownloadFile(QStringLiteral("a.txt"), localPath(QStringLiteral("a.txt")), false));
    EXPECT_TRUE(manager->LastError().startsWith(u"Fehler beim Download: "))
        << manager->LastError().toStdString();
    // A 40 s bound leaves 10 s of slack above the 30 s time-out.
    EXPECT_LT(clock.elapsed(), 40'000);
    EXPECT_FALSE(QFile::exists(localPath(QStringLiteral("a.txt"))));
}

TEST_P(FtpManagerTest, UploadAppendsOverFtpsAndReplacesOverSftp)
{
    auto manager = managerInWorkFolder();
    writeFile(serverPath(fWorkName + QStringLiteral("/hoch.txt")), "old|");
    // A fixed UTC time, different from the time of writing, so that a preserved time can be told
    // apart.
    const QDateTime localTime(QDate(2023, 7, 1), QTime(10, 0, 0), Qt::UTC);
    writeFile(localPath(QStringLiteral("hoch.txt")), "new", localTime);

    ASSERT_TRUE(manager->UploadFileStream(localPath(QStringLiteral("hoch.txt"))))
        << manager->LastError().toStdString();
    const QString remote = serverPath(fWorkName + QStringLiteral("/hoch.txt"));
    // FTPS appends to the existing "old|", giving "old|new"; SFTP replaces the content and also
    // carries over the local modification time.
    EXPECT_EQ(readFile(remote), GetParam().ftps ? "old|new" : "new");
    if (!GetParam().ftps) {
        EXPECT_EQ(QFileInfo(remote).lastModified().toUTC(), localTime);
    }

    // A missing local file throws TFtpError instead of returning false.
    EXPECT_THROW(manager->UploadFileStream(localPath(QStringLiteral("gibt-es-nicht.txt"))), TFtpError);
}

TEST_P(FtpManagerTest, RenameDeleteAndMakeDirectory)
{
    QStringList shown;
    auto manager = managerInWorkFolder([&shown](const QString& text) { shown << text; });
    // Rename and delete take absolute paths, such as "/work/ftps_RenameDeleteAndMakeDirectory/".
    const QString folder = u'/' + fWorkName + u'/';
    writeFile(serverPath(fWorkName + QStringLiteral("/alt.txt")), "x");

    manager->RenameFile(folder + QStringLiteral("alt.txt"), folder + QStringLiteral("neu.txt"));
    EXPECT_EQ(manager->LastError(), u"");
    EXPECT_TRUE(QFile::exists(serverPath(fWorkName + QStringLiteral("/neu.txt"))));

    manager->CreateDir(QStringLiteral("Tag 1"));
    EXPECT_EQ(manager->LastError(), u"");
    EXPECT_TRUE(QFileInfo(serverPath(fWorkName + QStringLiteral("/Tag 1"))).isDir());

    manager->DelFile(folder + QStringLiteral("neu.txt"));
    EXPECT_EQ(manager->LastError(), u"");
    EXPECT_FALSE(QFile::exists(serverPath(fWorkName + QStringLiteral("/neu.txt"))));
    // Successful calls never call the presenter.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();

    struct Failure
    {
        const char* label;
        std::function<void()> run;
        QString prefix;
    };
    const Failure failures[] = {
        {"delete missing", [&] { manager->DelFile(folder + QStringLiteral("neu.txt")); },
         QStringLiteral("Fehler Delete File: ")},
        {"rename missing",
         [&] { manager->RenameFile(folder + QStringLiteral("fehlt"), folder + QStringLiteral("x")); },
         QStringLiteral("Fehler Rename File: ")},
        // Not in the last listing, so the manager tries and the server refuses.
        {"directory exists", [&] { manager->CreateDir(QStringLiteral("Tag 1")); },
         QStringLiteral("Verzeichnis konnte nicht erstellt werden: ")},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.label);
        shown.clear();
        failure.run();
        // Each failure starts LastError with its operation's prefix, and the last text shown
        // equals LastError.
        EXPECT_TRUE(manager->LastError().startsWith(failure.prefix)) << manager->LastError().toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), manager->LastError());
    }

    // A refused command must not leave the manager unusable.
    manager->OpenDir(QString());
    EXPECT_TRUE(manager->DirExists(QStringLiteral("Tag 1")));
    shown.clear();
    manager->CreateDir(QStringLiteral("Tag 1")); // known from the listing: nothing is sent
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(FtpManagerTest, ResetDirReturnsToTheConfiguredDirectory)
{
    struct Case
    {
        const char* label;
        QString ftpDir;
        QString sftpWayDown; // from the SFTP start directory to /sub/deep
        QString expectedAktDir;
    };
    // FTPS climbs from the current directory and stops at the top; SFTP goes
    // straight to the configured directory. The configured directory counts
    // as a path, not as typed: the server reports "/sub", and comparing that
    // text with "/sub/" or "sub" would climb past the directory to the top.
    const Case cases[] = {
        {"ancestor", QStringLiteral("/sub"), QStringLiteral("deep"), QStringLiteral("/sub/")},
        {"ancestor with trailing slash", QStringLiteral("/sub/"), QStringLiteral("deep"),
         QStringLiteral("/sub/")},
        {"ancestor without leading slash", QStringLiteral("sub"), QStringLiteral("deep"),
         QStringLiteral("/sub/")},
        {"not an ancestor", QStringLiteral("/work"), QStringLiteral("../sub/deep"),
         GetParam().ftps ? QStringLiteral("/") : QStringLiteral("/work/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto manager = makeManager(c.ftpDir);
        ASSERT_TRUE(manager->Connect(false)) << manager->LastError().toStdString();
        // FTPS always starts at "/" after login, so it goes down by "sub/deep". SFTP starts at the
        // configured directory, so its way down is relative to that directory.
        manager->OpenDir(GetParam().ftps ? QStringLiteral("sub/deep") : c.sftpWayDown);
        EXPECT_TRUE(manager->AktDir().endsWith(u"deep/")) << manager->AktDir().toStdString();
        // Lists after returning, since the file count is checked next.
        manager->ResetDir(true);
        EXPECT_EQ(manager->AktDir(), c.expectedAktDir);
        // The expected count follows from the tree: /sub/ holds only inner.txt, "/" holds the
        // transport's root files, and /work/ holds only folders, which gives 0.
        const qsizetype expectedFiles = c.expectedAktDir == u"/sub/" ? 1
                                        : c.expectedAktDir == u"/"   ? GetParam().rootFiles.size()
                                                                     : 0;
        EXPECT_EQ(manager->FileList().Count(), expectedFiles);
    }
}

TEST_P(FtpManagerTest, LookUpsInTheLastListing)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->Connect(true));
    // DirExists compares only the last path segment, and case-sensitively: "x/y/sub" matches,
    // "SUB" does not. "sub/" has an empty last segment and fails. "inner" is not a folder of the
    // root.
    const struct
    {
        QString name;
        bool exists;
    } dirs[] = {
        {QStringLiteral("sub"), true},
        {QStringLiteral("SUB"), false},
        {QStringLiteral("x/y/sub"), true},
        {QStringLiteral("sub/"), false},
        {QString(), false},
        {QStringLiteral("inner"), false},
    };
    for (const auto& c : dirs)
        EXPECT_EQ(manager->DirExists(c.name), c.exists) << c.name.toStdString();

    // GetFileData ignores case for ASCII letters only. "FLüGE Ä.XML" matches because only ASCII
    // letters differ, but "ä" against "Ä" and "Ü" against "ü" do not. A prefix such as "a.tx"
    // never matches.
    const struct
    {
        QString name;
        const char* found;
    } files[] = {
        {QStringLiteral("A.TXT"), "a.txt"},       {QStringLiteral("FLüGE Ä.XML"), "Flüge Ä.xml"},
        {QStringLiteral("Flüge ä.xml"), nullptr}, {QStringLiteral("FLÜGE Ä.XML"), nullptr},
        {QStringLiteral("a.tx"), nullptr},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name.toStdString());
        const TFtpFileData* entry = manager->GetFileData(c.name);
        if (c.found) {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->Filename, QString::fromUtf8(c.found));
        } else {
            EXPECT_EQ(entry, nullptr);
        }
    }
}

// Names the instances "sftp" and "ftps", which SetUp also uses in the folder name.
INSTANTIATE_TEST_SUITE_P(Transports, FtpManagerTest, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

// FTPS is asked of a server that only speaks plain FTP. The refusal is a protocol failure, so the
// error names SSL and carries no hint.
TEST(FtpManagerPlainFtp, ServerRefusingTlsFailsTheConnection)
{
    QTemporaryDir root;
    auto server = TestServer::startPlainFtp(root.path(), kUser, kPassword);
    TFtpManager manager(true, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                        QStringLiteral("/"));
    manager.setSilentMode(true);
    EXPECT_FALSE(manager.Connect(true));
    EXPECT_FALSE(manager.isConnected());
    EXPECT_TRUE(manager.LastError().contains(u"SSL")) << manager.LastError().toStdString();
    EXPECT_FALSE(manager.LastError().endsWith(kHint));
}

// Without a presenter a recorded failure still reaches the log, once, and
// SilentMode keeps it out.
QStringList gWarnings;

// Keeps only warnings, which is where a recorded failure goes when no presenter is given.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        gWarnings << message;
}

TEST(FtpManagerWithoutPresenter, RecordedFailureGoesToTheLogUnlessSilent)
{
    // The previous handler is restored after both loops.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    for (const bool ftps : {false, true}) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(ftps ? "ftps" : "sftp") + (silent ? " silent" : " shown"));
            gWarnings.clear();
            TFtpManager manager(ftps, QStringLiteral("127.0.0.1"), kUser, kPassword,
                                QString::number(closedPort()), QStringLiteral("/"));
            manager.setSilentMode(silent);
            EXPECT_FALSE(manager.Connect(false));
            EXPECT_TRUE(manager.LastError().endsWith(kHint)) << manager.LastError().toStdString();
            // When not silent, exactly one warning arrives and its text equals LastError.
            EXPECT_EQ(gWarnings, silent ? QStringList() : QStringList{manager.LastError()});
        }
    }
    qInstallMessageHandler(previous);
}

TEST(FtpManagerSftp, ConnectionLostWhileListingTheStartDirectoryGetsTheHint)
{
    QTemporaryDir root;
    // The test server ends itself when asked to list a directory of this name.
    QDir().mkpath(root.path() + QStringLiteral("/drop-connection"));
    auto server = TestServer::startSftp(root.path(), kUser, kPassword);
    // The configured directory is the one the test server drops the connection for, and SFTP lists
    // its configured directory during Connect.
    TFtpManager manager(false, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                        QStringLiteral("/drop-connection"));
    manager.setSilentMode(true);
    EXPECT_FALSE(manager.Connect(true));
    EXPECT_TRUE(manager.LastError().endsWith(kHint)) << manager.LastError().toStdString();
}

// FTP commands are lines: a caller's name holding CR or LF must not smuggle
// a second command in, so the manager refuses it before anything is sent.
TEST(FtpManagerFtps, NamesWithLineBreaksAreRefusedAndNeverReachTheServer)
{
    QTemporaryDir root;
    QTemporaryDir local;
    writeFile(root.path() + QStringLiteral("/b.xml"), "b");
    writeFile(root.path() + QStringLiteral("/marker.xml"), "m");
    const QString log = local.path() + QStringLiteral("/commands.log");
    auto server =
        TestServer::startFtps(root.path(), kUser, kPassword, {QStringLiteral("--command-log"), log});
    TFtpManager manager(true, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                        QStringLiteral("/"));
    manager.setSilentMode(true);
    ASSERT_TRUE(manager.Connect(true)) << manager.LastError().toStdString();
    // The listing's reply has come, so every command of Connect is logged.
    const qsizetype logged = readFile(log).size();

    // A complete second command, which would delete b.xml if a line break let it through.
    const QString injected = QStringLiteral("DELE b.xml");
    struct Case
    {
        const char* label;
        std::function<void()> call;
        QString message;
    };
    const Case cases[] = {
        {"delete with CR LF", [&] { manager.DelFile(QStringLiteral("x\r\n") + injected); },
         QStringLiteral("Fehler Delete File: Ungültiger Name")},
        {"delete with LF", [&] { manager.DelFile(QStringLiteral("x\n") + injected); },
         QStringLiteral("Fehler Delete File: Ungültiger Name")},
        {"delete with CR", [&] { manager.DelFile(QStringLiteral("x\r") + injected); },
         QStringLiteral("Fehler Delete File: Ungültiger Name")},
        {"rename, old name",
         [&] { manager.RenameFile(QStringLiteral("b.xml\r\n") + injected, QStringLiteral("c.xml")); },
         QStringLiteral("Fehler Rename File: Ungültiger Name")},
        {"rename, new name",
         [&] { manager.RenameFile(QStringLiteral("b.xml"), QStringLiteral("c.xml\r\n") + injected); },
         QStringLiteral("Fehler Rename File: Ungültiger Name")},
        {"download",
         [&] {
             EXPECT_FALSE(manager.DownloadFile(QStringLiteral("b.xml\r\n") + injected,
                                               local.path() + QStringLiteral("/b.xml"), false));
         },
         QStringLiteral("Fehler beim Download: Ungültiger Name")},
        {"download and delete",
         [&] {
             EXPECT_FALSE(manager.DownloadFile(QStringLiteral("b.xml\n") + injected,
                                               local.path() + QStringLiteral("/b.xml"), true));
         },
         QStringLiteral("Fehler beim Download: Ungültiger Name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.call();
        // Each call is refused with its operation's prefix followed by the text for an invalid
        // name.
        EXPECT_TRUE(manager.LastError().startsWith(c.message)) << manager.LastError().toStdString();
    }

    // A good call afterwards: once its reply is in, anything sent before it is logged too.
    manager.DelFile(QStringLiteral("marker.xml"));
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/marker.xml")))
        << manager.LastError().toStdString();
    const QByteArray sent = readFile(log).mid(logged);
    // The manager sends the name as an absolute path from the current directory.
    EXPECT_TRUE(sent.contains("DELE /marker.xml")) << sent.toStdString();
    // Neither of the names nor RNFR or RETR reached the server. b.xml is still on the server,
    // c.xml does not exist, and nothing was downloaded.
    for (const char* part : {"b.xml", "c.xml", "RNFR", "RETR"})
        EXPECT_FALSE(sent.contains(part)) << part << " in:\n" << sent.toStdString();
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/b.xml")));
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/c.xml")));
    EXPECT_FALSE(QFile::exists(local.path() + QStringLiteral("/b.xml")));
}

} // namespace

namespace {

TEST(FtpManagerFtpsWithoutMlsd, FallsBackToListWithDateOnlyTimes)
{
    QTemporaryDir root;
    writeFile(root.path() + QStringLiteral("/a.txt"), "alpha", kServerTime);
    writeFile(root.path() + u'/' + kUnicodeName, "x");
    QDir().mkpath(root.path() + QStringLiteral("/sub"));
    QFile::link(QStringLiteral("a.txt"), root.path() + QStringLiteral("/link"));
    // This server has no MLSD, so the manager lists with LIST. There the link is not reported as a
    // file, as the expected list shows.
    auto server = TestServer::startFtpsWithoutMlsd(root.path(), kUser, kPassword);

    TFtpManager manager(true, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                        QStringLiteral("/"));
    manager.setSilentMode(true);
    ASSERT_TRUE(manager.Connect(true)) << manager.LastError().toStdString();
    QStringList expectedFiles{QStringLiteral("a.txt"), kUnicodeName};
    expectedFiles.sort();
    EXPECT_EQ(sortedNames(manager.FileList()), expectedFiles);
    EXPECT_EQ(sortedNames(manager.DirList()), QStringList{QStringLiteral("sub")});
    // A listed year means the day only, taken as UTC.
    const TFtpFileData* a = manager.GetFileData(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    // kServerTime falls on 2024-03-31, so only that day's 00:00 UTC remains and the 01:59:59 is
    // dropped.
    EXPECT_EQ(a->ModifiedUtcSecs, QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());

    manager.OpenDir(QStringLiteral("sub"));
    EXPECT_EQ(manager.AktDir(), u"/sub/");
    // sub is empty in this tree.
    EXPECT_EQ(manager.FileList().Count(), 0);
}

} // namespace
