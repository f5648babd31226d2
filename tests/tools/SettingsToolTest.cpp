#include "EinstellungenDB.h"
#include "ProvisioningCommand.h"
#include "RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real executable; a hang fails the test instead of blocking it.
TToolRun runTool(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(TAVOREN_SETTINGS_TOOL), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return TToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                    QString::fromUtf8(process.readAllStandardError())};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

class TSettingsToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        // The tool reads the INI under the machine's conventions; these tests
        // only compare whole numbers, which read the same under all of them.
        TRegionalFormat::setCurrent(TRegionalFormat::german());
    }

    QStringList args(std::vector<const char*> rest) const
    {
        QStringList list{QStringLiteral("--dir"), fFolder.path()};
        for (const char* word : rest)
            list << QString::fromUtf8(word);
        return list;
    }
    TFtpDataRec stored() const
    {
        TViewerDBManager store(fFolder.path());
        EXPECT_TRUE(store.EinstConnectOK());
        TFtpDataRec rec;
        store.LoadEinstellungen(rec);
        return rec;
    }
    QString dbPath() const { return fFolder.filePath(QStringLiteral("Viewer_Einstellungen.db")); }
    QString iniPath() const { return fFolder.filePath(QStringLiteral("Tavoren.ini")); }

    QTemporaryDir fFolder;
};

TEST_F(TSettingsToolTest, SetThenShowRoundTripsThroughTheStore)
{
    const TToolRun set =
        runTool(args({"set", "--server", "flugbuch.example.org", "--user", "Jürgen", "--port", "2121",
                      "--verzeichnis", "/logs", "--modus", "ftps", "--intervall", "5", "--scrollintervall",
                      "50", "--pixelstep", "2", "--password-stdin"}),
                "Pass wört\n");
    ASSERT_EQ(set.exitCode, kExitOk) << set.err.toStdString();

    TFtpDataRec expected;
    expected.FtpUrl = QStringLiteral("flugbuch.example.org");
    expected.FtpBenutzername = QStringLiteral("Jürgen");
    expected.FtpPasswort = QStringLiteral("Pass wört");
    expected.FtpPort = QStringLiteral("2121");
    expected.FtpVerzeichnis = QStringLiteral("/logs");
    expected.UseFTPS = true;
    expected.FtpIntervall = 5;
    expected.ScrollIntervall = 50;
    expected.PixelStep = 2;
    EXPECT_EQ(stored(), expected);

    // A second set changes only what it names.
    ASSERT_EQ(runTool(args({"set", "--modus", "sftp"})).exitCode, kExitOk);
    expected.UseFTPS = false;
    EXPECT_EQ(stored(), expected);

    const TToolRun show = runTool(args({"show"}));
    ASSERT_EQ(show.exitCode, kExitOk) << show.err.toStdString();
    for (const char* line : {"Server: flugbuch.example.org\n", "Benutzer: Jürgen\n", "Passwort: (gesetzt)\n",
                             "Port: 2121\n", "Modus: SFTP\n", "Abrufintervall: 5 Minuten\n"}) {
        EXPECT_TRUE(show.out.contains(QString::fromUtf8(line)))
            << line << " not in " << show.out.toStdString();
    }
    EXPECT_FALSE(show.out.contains(QStringLiteral("Pass wört")));
    EXPECT_FALSE(show.err.contains(QStringLiteral("Pass wört")));
}

TEST_F(TSettingsToolTest, PasswordComesFromTheFirstLineOfStandardInput)
{
    ASSERT_EQ(runTool(args({"set", "--password-stdin"}), "erste;'\"Zeile\r\nzweite Zeile\n").exitCode,
              kExitOk);
    EXPECT_EQ(stored().FtpPasswort, QStringLiteral("erste;'\"Zeile"));

    // Without a line end the whole input counts; no input at all is refused.
    ASSERT_EQ(runTool(args({"set", "--password-stdin"}), "ohneZeilenende").exitCode, kExitOk);
    EXPECT_EQ(stored().FtpPasswort, QStringLiteral("ohneZeilenende"));
    // No input at all, an empty line or blanks only: refused, the stored one stays.
    for (const char* input : {"", "\n", "  \t \r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(input)));
        const TToolRun refused = runTool(args({"set", "--password-stdin"}), input);
        EXPECT_EQ(refused.exitCode, kExitBadArguments);
        EXPECT_EQ(stored().FtpPasswort, QStringLiteral("ohneZeilenende"));
    }
}

TEST_F(TSettingsToolTest, RefusedValuesWriteNothing)
{
    ASSERT_EQ(runTool(args({"set", "--server", "vorher.example.org", "--intervall", "3"})).exitCode, kExitOk);
    const QByteArray dbBefore = fileBytes(dbPath());
    const QByteArray iniBefore = fileBytes(iniPath());

    const std::vector<std::vector<const char*>> refused = {
        {"set", "--server", "neu.example.org", "--port", "abc"},
        {"set", "--server", "neu.example.org", "--port", "70000"},
        {"set", "--server", "neu.example.org", "--intervall", "0"},
        {"set", "--server", "neu.example.org", "--scrollintervall", "5000"},
        {"set", "--server", "neu.example.org", "--pixelstep", "9"},
        {"set", "--server", "neu.example.org", "--modus", "http"},
        {"set", "--server", "neu.example.org", "--unbekannt", "1"},
        {"set", "--server", "neu.example.org", "--password", "geheim"},
    };
    for (const auto& call : refused) {
        const TToolRun run = runTool(args(call));
        SCOPED_TRACE(run.err.toStdString());
        EXPECT_EQ(run.exitCode, kExitBadArguments);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("tavoren-settings: ")));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(fileBytes(dbPath()), dbBefore);
        EXPECT_EQ(fileBytes(iniPath()), iniBefore);
    }
    EXPECT_EQ(stored().FtpUrl, QStringLiteral("vorher.example.org"));
}

TEST_F(TSettingsToolTest, RefusedCallInAnEmptyFolderCreatesNoFiles)
{
    const TToolRun run = runTool(args({"set", "--port", "0"}));
    EXPECT_EQ(run.exitCode, kExitBadArguments);
    EXPECT_TRUE(QDir(fFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(TSettingsToolTest, UnusableStoreIsAnErrorAndTouchesNothing)
{
    QFile foreign(dbPath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray(4096, '\x42'));
    foreign.close();
    const QByteArray before = fileBytes(dbPath());

    for (const auto& call :
         {std::vector<const char*>{"show"}, std::vector<const char*>{"set", "--intervall", "4"}}) {
        const TToolRun run = runTool(args(call));
        SCOPED_TRACE(run.err.toStdString());
        EXPECT_EQ(run.exitCode, kExitStoreFailed);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Einstellungsdatenbank")));
        EXPECT_EQ(fileBytes(dbPath()), before);
        EXPECT_FALSE(QFile::exists(iniPath()));
    }
}

TEST_F(TSettingsToolTest, HelpIsGermanAndSucceeds)
{
    const TToolRun run = runTool({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_TRUE(run.out.contains(QStringLiteral("--password-stdin")));
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Aufruf:")));
}

} // namespace
