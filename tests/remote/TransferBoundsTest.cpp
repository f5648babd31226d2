// What a server may cost: the cap per file, the minimum rate, the fetch's
// deadline and the length of a listing, against the real test servers with
// one fault switch each.
#include "QtPrinters.h"
#include "TestServer.h"
#include "remote/FtpLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace std::chrono_literals;

// The account every test server is started with and every manager logs in as: startServer hands it
// to the server and connected hands the same pair to TFtpManager.
const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("geheim");
// The manager's message for a passed deadline. Tests look for it as a substring of LastError or of
// a thrown TFtpError's text, so any wording around it does not matter.
const QString kDeadlineText = QStringLiteral("Der Abruf dauert zu lange und wurde abgebrochen");

// The suite's parameter: the label shown in test names, and whether server and manager speak FTPS
// (true) or SFTP (false).
struct Transport
{
    const char* name;
    bool ftps;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter as its
// label instead of as raw bytes.
void PrintTo(const Transport& transport, std::ostream* os)
{
    *os << transport.name;
}

// Creates the parent directories first, so a path like viele/3.xml under the server root works. An
// ASSERT in a void helper only leaves this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// Limits small enough that each fault shows within a second or two.
TransferLimits testLimits()
{
    // maxFileBytes of 256 KiB is the cap behind the expected "größer als 256 KiB" message. The
    // rate window is the "über 1 s" of the trickle message, and the per-second minimum is left at
    // whatever TransferLimits starts with. Twelve listing entries equals the files written to
    // viele.
    TransferLimits limits;
    limits.maxFileBytes = 256 * 1024;
    limits.minRateWindow = 1s;
    limits.maxListingEntries = 12;
    return limits;
}

// Each test starts its own server on a fresh temporary root. The server must be started before
// connected() is called, because the manager takes its port from fServer.
class TransferBoundsTest : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        // The plain file that downloads succeed on, both on its own and after a refused transfer.
        writeFile(fRoot.filePath(QStringLiteral("gut.xml")), "<Ornak/>\n");
        // Small on disk and in the listing; the fault switches decide what a download gets.
        writeFile(fRoot.filePath(QStringLiteral("endlos.xml")), "<Ornak>\n");
        // 200 bytes at the trickle fault's one byte per half second would take 100 s, far past a 1
        // s rate window.
        writeFile(fRoot.filePath(QStringLiteral("langsam.xml")), QByteArray(200, '<'));
    }

    // Assigning to fServer destroys any server started earlier. Faults are passed as command-line
    // style switches, and the SFTP start takes an extra flag that the FTPS start does not.
    void startServer(const QStringList& faults = {})
    {
        fServer = GetParam().ftps ? TestServer::startFtps(fRoot.path(), kUser, kPassword, faults)
                                  : TestServer::startSftp(fRoot.path(), kUser, kPassword, true, faults);
    }

    // The limits are set before Connect because Connect already reads the start directory, and
    // that listing is bounded too. A failed Connect is only an EXPECT, so the test goes on and its
    // later checks report the failure.
    std::unique_ptr<TFtpManager> connected(const TransferLimits& limits = testLimits(),
                                           const QString& directory = QStringLiteral("/"))
    {
        auto manager = std::make_unique<TFtpManager>(GetParam().ftps, QStringLiteral("127.0.0.1"), kUser,
                                                     kPassword, QString::number(fServer->port()), directory);
        manager->setSilentMode(true);
        manager->setTransferLimits(limits);
        EXPECT_TRUE(manager->Connect(true)) << manager->LastError().toStdString();
        return manager;
    }

    // Downloads go to a directory apart from the server root, so a leftover local file is never
    // the served one.
    QString local(const QString& name) const { return fLocal.filePath(name); }

    // Members are destroyed in reverse order, so the server stops before fRoot, the folder it
    // serves, is removed.
    QTemporaryDir fRoot;
    QTemporaryDir fLocal;
    std::unique_ptr<TestServer> fServer;
};

// Two ways past the cap: a file that is small on disk but served without end, and a file that
// really is one byte too large.
TEST_P(TransferBoundsTest, ATransferStopsPastTheCapWhateverTheListingSaid)
{
    struct Case
    {
        const char* label;
        QString file;
        QStringList faults;
    };
    // An FTP server that tells a file's size (SIZE) has libcurl stop at it;
    // one that does not, like a LIST line without sizes, is read until the cap.
    const QStringList endless = GetParam().ftps
                                    ? QStringList{QStringLiteral("--endless"), QStringLiteral("endlos.xml"),
                                                  QStringLiteral("--without"), QStringLiteral("SIZE")}
                                    : QStringList{QStringLiteral("--endless"), QStringLiteral("endlos.xml")};
    // 256 * 1024 + 1 = 262145 bytes, one over maxFileBytes.
    writeFile(fRoot.filePath(QStringLiteral("gross.xml")), QByteArray(256 * 1024 + 1, 'x'));
    const Case cases[] = {
        {"listed small, sent without end", QStringLiteral("endlos.xml"), endless},
        {"one byte past the cap", QStringLiteral("gross.xml"), {}},
    };
    // Every case gets a new server with its own faults and a new manager, so no flag carries over
    // between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startServer(c.faults);
        auto manager = connected();
        // A stale local copy is written first, so the check below proves that a refused download
        // removes it, not merely that it created nothing.
        writeFile(local(c.file), "an earlier copy");
        EXPECT_FALSE(manager->DownloadFile(c.file, local(c.file), false));
        EXPECT_TRUE(manager->LastDownloadTooLarge());
        EXPECT_FALSE(manager->LastDownloadTransferred());
        EXPECT_TRUE(
            manager->LastError().contains(u'"' + c.file + QStringLiteral("\" ist größer als 256 KiB")))
            << manager->LastError().toStdString();
        EXPECT_FALSE(QFile::exists(local(c.file)));

        // Any other failure is not this one, and the manager still works.
        EXPECT_FALSE(
            manager->DownloadFile(QStringLiteral("fehlt.xml"), local(QStringLiteral("fehlt.xml")), false));
        // The too-large flag describes the latest download only: a missing file clears it.
        EXPECT_FALSE(manager->LastDownloadTooLarge());
        // This is an ASSERT, because the download that follows means nothing without a live
        // connection.
        ASSERT_TRUE(manager->Connect(true)) << manager->LastError().toStdString();
        EXPECT_TRUE(manager->DownloadFile(QStringLiteral("gut.xml"), local(QStringLiteral("gut.xml")), false))
            << manager->LastError().toStdString();
        EXPECT_FALSE(manager->LastDownloadTooLarge());
    }
}

// The cap is inclusive: exactly 262144 bytes downloads whole.
TEST_P(TransferBoundsTest, AFileAtTheCapIsNoFault)
{
    startServer();
    writeFile(fRoot.filePath(QStringLiteral("voll.xml")), QByteArray(256 * 1024, 'x'));
    auto manager = connected();
    EXPECT_TRUE(manager->DownloadFile(QStringLiteral("voll.xml"), local(QStringLiteral("voll.xml")), false))
        << manager->LastError().toStdString();
    EXPECT_EQ(QFileInfo(local(QStringLiteral("voll.xml"))).size(), 256 * 1024);
}

// The server sends a byte every half second: every reply comes in time, but
// the file would take minutes.
TEST_P(TransferBoundsTest, ATricklingTransferFailsNamingTheFile)
{
    // Only langsam.xml trickles. With the 1 s window from testLimits, the rate check fails after
    // about a second.
    startServer({QStringLiteral("--trickle"), QStringLiteral("langsam.xml")});
    auto manager = connected();
    EXPECT_FALSE(
        manager->DownloadFile(QStringLiteral("langsam.xml"), local(QStringLiteral("langsam.xml")), false));
    EXPECT_TRUE(manager->LastError().contains(
        u"Die Übertragung von \"langsam.xml\" ist zu langsam (weniger als 1 KiB pro Sekunde über 1 s)"))
        << manager->LastError().toStdString();
    EXPECT_FALSE(manager->LastDownloadTooLarge());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("langsam.xml"))));
}

// Freezing the server first means any call that still waited for an answer would block instead of
// failing, so the test shows that every call checks the deadline before talking to the server.
TEST_P(TransferBoundsTest, AfterTheDeadlineEveryCallFailsAtOnce)
{
    startServer();
    auto manager = connected();
    // Nothing may wait for an answer now, not even the goodbye at the end.
    fServer->freeze();
    // The deadline is already 1 ms in the past when the calls are made.
    manager->setDeadline(std::chrono::steady_clock::now() - 1ms);

    EXPECT_FALSE(manager->DownloadFile(QStringLiteral("gut.xml"), local(QStringLiteral("gut.xml")), false));
    EXPECT_TRUE(manager->LastError().contains(kDeadlineText)) << manager->LastError().toStdString();
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gut.xml"))));
    // OpenDir reports failure by throwing TFtpError, not by returning a value.
    try {
        manager->OpenDir(QString());
        ADD_FAILURE() << "OpenDir after the deadline";
    } catch (const TFtpError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(kDeadlineText)) << e.what();
    }
    EXPECT_FALSE(manager->Connect(true));
    EXPECT_TRUE(manager->LastError().contains(kDeadlineText)) << manager->LastError().toStdString();
    EXPECT_FALSE(manager->LastError().endsWith(u"Verbindung")) << "no network hint for a deadline";
}

// A call already waiting gives up at the deadline, not at the end of its own
// time-out or rate window (30 s each here).
TEST_P(TransferBoundsTest, TheDeadlineCutsACallThatIsWaiting)
{
    // The frozen case is switched on through a callback after the login has succeeded; the trickle
    // case is a start-up switch.
    struct Case
    {
        const char* label;
        QStringList faults;
        std::function<void(TestServer&)> fault;
    };
    const Case cases[] = {
        {"server frozen",
         {},
         [](TestServer& server) {
             server.freeze();
         }},
        {"server trickling", {QStringLiteral("--trickle"), QStringLiteral("langsam.xml")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startServer(c.faults);
        TransferLimits limits = testLimits();
        // A 30 s window keeps the rate check from ending the trickle before the 1.5 s deadline
        // does, so the deadline message must be the one seen.
        limits.minRateWindow = 30s;
        auto manager = connected(limits);
        if (c.fault)
            c.fault(*fServer);
        manager->setDeadline(std::chrono::steady_clock::now() + 1500ms);
        EXPECT_FALSE(manager->DownloadFile(QStringLiteral("langsam.xml"),
                                           local(QStringLiteral("langsam.xml")), false));
        EXPECT_TRUE(manager->LastError().contains(kDeadlineText)) << manager->LastError().toStdString();
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("langsam.xml"))));
        // The manager ends while its server still exists, then that server is stopped before the
        // next case starts its own.
        manager.reset();
        fServer.reset();
    }
}

// The bound refuses only more entries than allowed: 12 files pass a limit of 12 and fail a limit
// of 11, and the message names the limit that was broken.
TEST_P(TransferBoundsTest, AListingLongerThanTheBoundIsRefusedNamingTheDirectory)
{
    for (int i = 0; i < 12; ++i)
        writeFile(fRoot.filePath(QStringLiteral("viele/%1.xml").arg(i)), "<Ornak/>\n");
    startServer();
    struct Case
    {
        int maxEntries;
        bool listed;
    };
    // limits is rebuilt for each case, because the second half of the loop lowers it to 3.
    for (const Case c : {Case{12, true}, Case{11, false}}) {
        SCOPED_TRACE(c.maxEntries);
        TransferLimits limits = testLimits();
        limits.maxListingEntries = c.maxEntries;
        auto manager = connected(limits);
        try {
            manager->OpenDir(QStringLiteral("viele"));
            EXPECT_TRUE(c.listed);
            // Only the twelve files are counted, so the expected count holds only if the listing
            // has no other entries.
            EXPECT_EQ(manager->FileList().Count(), 12);
        } catch (const TFtpError& e) {
            EXPECT_FALSE(c.listed) << e.what();
            EXPECT_TRUE(
                QString::fromUtf8(e.what()).contains(u"Das Verzeichnis \"/viele\" hat mehr als 11 Einträge"))
                << e.what();
        }
        // Reading the start directory with too long a listing fails the connection.
        limits.maxListingEntries = 3;
        // Here the start directory itself is too long, so the refusal comes from Connect and not
        // from OpenDir.
        TFtpManager tooMany(GetParam().ftps, QStringLiteral("127.0.0.1"), kUser, kPassword,
                            QString::number(fServer->port()), QStringLiteral("/viele"));
        tooMany.setSilentMode(true);
        tooMany.setTransferLimits(limits);
        EXPECT_FALSE(tooMany.Connect(true));
        EXPECT_TRUE(tooMany.LastError().contains(u"mehr als 3 Einträge"))
            << tooMany.LastError().toStdString();
    }
}

const Transport kTransports[] = {{"sftp", false}, {"ftps", true}};

// Each test is named with the transport label, for example
// Transports/TransferBoundsTest.AFileAtTheCapIsNoFault/sftp.
INSTANTIATE_TEST_SUITE_P(Transports, TransferBoundsTest, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
