/*
 * Runs the built settings tool as a separate process on a temporary folder and checks its exit
 * codes, its output on both streams and what it leaves in the settings database and the INI file.
 * runTool starts the program, feeds the given bytes to its standard input and collects the
 * results. stored() reads the settings back through the board's own store, and fileBytes takes
 * snapshots of files so that refused or read-only calls can be shown to write nothing. Calls on
 * one folder build on each other, each seeing what the ones before it stored.
 */
#include "logdata/RegionalFormat.h"
#include "settings/EinstellungenDB.h"
#include "tools/ProvisioningCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// What one run of the tool left: its exit code and both output streams as UTF-8 text.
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
    // The path of the built tool comes from the build as TAVOREN_SETTINGS_TOOL, so the test runs
    // the real program and not the parser alone.
    process.start(QStringLiteral(TAVOREN_SETTINGS_TOOL), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    // The input is written and the channel closed at once, so a tool reading its password sees the
    // end of input instead of waiting for more until the timeout.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    // A crash or a kill shows as a failure here, since the exit code only means something after a
    // normal exit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return TToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                    QString::fromUtf8(process.readAllStandardError())};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file reads as a marker text rather than as empty bytes, so an absent file and an
    // empty one compare as different.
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

    // Every call in the fixture works on the fixture's own temporary folder, given with --dir
    // ahead of the other words.
    QStringList args(std::vector<const char*> rest) const
    {
        QStringList list{QStringLiteral("--dir"), fFolder.path()};
        for (const char* word : rest)
            list << QString::fromUtf8(word);
        return list;
    }
    // Reads the settings as the board would, through TViewerDBManager on the same folder. A store
    // that cannot connect fails the test but still returns whatever LoadEinstellungen filled in.
    TFtpDataRec stored() const
    {
        TViewerDBManager store(fFolder.path());
        EXPECT_TRUE(store.EinstConnectOK());
        TFtpDataRec rec;
        store.LoadEinstellungen(rec);
        return rec;
    }
    // The settings database and the INI file in the folder; tests edit the INI by hand to hold
    // values the tool itself would refuse.
    QString dbPath() const { return fFolder.filePath(QStringLiteral("Viewer_Einstellungen.db")); }
    QString iniPath() const { return fFolder.filePath(QStringLiteral("Tavoren.ini")); }

    QTemporaryDir fFolder;
};

TEST_F(TSettingsToolTest, SetThenShowRoundTripsThroughTheStore)
{
    // The password comes only from standard input; its line end is dropped, while the blank and
    // the umlaut inside it stay.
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

    // After the second set, show prints the mode as SFTP and shows the password only as set.
    const TToolRun show = runTool(args({"show"}));
    ASSERT_EQ(show.exitCode, kExitOk) << show.err.toStdString();
    for (const char* line : {"Server: flugbuch.example.org\n", "Benutzer: Jürgen\n", "Passwort: (gesetzt)\n",
                             "Port: 2121\n", "Modus: SFTP\n", "Abrufintervall: 5 Minuten\n"}) {
        EXPECT_TRUE(show.out.contains(QString::fromUtf8(line)))
            << line << " not in " << show.out.toStdString();
    }
    // Neither stream may carry the password, so show cannot reveal it on stderr either.
    EXPECT_FALSE(show.out.contains(QStringLiteral("Pass wört")));
    EXPECT_FALSE(show.err.contains(QStringLiteral("Pass wört")));
}

// One call after the other on the same folder: what each leaves as the
// stored key, and what show then says about it.
TEST_F(TSettingsToolTest, ServerKeyIsProvisionedForgottenAndDroppedWithTheServer)
{
    // The first key has the SFTP form and the second the FTPS pin form; the tool only takes a key
    // whose form fits the current mode.
    const char* sftpKey = "SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM";
    const char* ftpsKey = "sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ=";
    const struct
    {
        std::vector<const char*> call;
        const char* stored;
    } steps[] = {
        {{"set", "--server", "flugbuch.example.org", "--serverschluessel", sftpKey}, sftpKey},
        {{"set", "--intervall", "4", "--user", "anderer", "--verzeichnis", "/x"}, sftpKey},
        {{"set", "--serverschluessel", "vergessen"}, ""},
        {{"set", "--serverschluessel", sftpKey}, sftpKey},
        {{"set", "--port", "2222"}, ""},
        {{"set", "--serverschluessel", sftpKey}, sftpKey},
        {{"set", "--server", "neu.example.org"}, ""},
        {{"set", "--serverschluessel", sftpKey}, sftpKey},
        {{"set", "--modus", "ftps"}, ""},
        {{"set", "--serverschluessel", ftpsKey}, ftpsKey},
        // Provisioned together with a new server: the given key stands.
        {{"set", "--server", "dritter.example.org", "--serverschluessel", ftpsKey}, ftpsKey},
    };
    // The steps build on each other. A key survives changes of interval, user and directory, but
    // it is dropped by vergessen and by a change of port, server or mode, unless the new server
    // and its key come in the same call.
    for (const auto& step : steps) {
        const TToolRun run = runTool(args(step.call));
        SCOPED_TRACE(QStringList(args(step.call)).join(u' ').toStdString());
        ASSERT_EQ(run.exitCode, kExitOk) << run.err.toStdString();
        EXPECT_EQ(stored().ServerSchluessel, QString::fromUtf8(step.stored));
        const TToolRun show = runTool(args({"show"}));
        const QString line =
            *step.stored ? QStringLiteral("Serverschlüssel: ") + QString::fromUtf8(step.stored) + u'\n'
                         : QStringLiteral("Serverschlüssel: (keiner");
        EXPECT_TRUE(show.out.contains(line)) << show.out.toStdString();
    }
}

TEST_F(TSettingsToolTest, PasswordComesFromTheFirstLineOfStandardInput)
{
    // Only the first line counts: its CR LF is dropped, and the semicolon and both kinds of quote
    // are kept as typed.
    const TToolRun piped = runTool(args({"set", "--password-stdin"}), "erste;'\"Zeile\r\nzweite Zeile\n");
    ASSERT_EQ(piped.exitCode, kExitOk);
    EXPECT_EQ(stored().FtpPasswort, QStringLiteral("erste;'\"Zeile"));
    EXPECT_FALSE(piped.err.contains(QStringLiteral("Passwort"))) << "a pipe gets no prompt";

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
    // A first successful call creates both files, so the snapshots below compare real contents.
    ASSERT_EQ(runTool(args({"set", "--server", "vorher.example.org", "--intervall", "3"})).exitCode, kExitOk);
    const QByteArray dbBefore = fileBytes(dbPath());
    const QByteArray iniBefore = fileBytes(iniPath());

    // Each call names a new server besides its bad value, so an unchanged server afterwards shows
    // that the whole call was refused, not only the bad option. Keys are refused when too short,
    // when the forget word is capitalised, when an SFTP key carries a trailing =, and when key and
    // mode do not match, also when the mode changes in the same call.
    const std::vector<std::vector<const char*>> refused = {
        {"set", "--server", "neu.example.org", "--port", "abc"},
        {"set", "--server", "neu.example.org", "--port", "70000"},
        {"set", "--server", "neu.example.org", "--intervall", "0"},
        {"set", "--server", "neu.example.org", "--scrollintervall", "5000"},
        {"set", "--server", "neu.example.org", "--pixelstep", "9"},
        {"set", "--server", "neu.example.org", "--modus", "http"},
        {"set", "--server", "neu.example.org", "--unbekannt", "1"},
        {"set", "--server", "neu.example.org", "--password", "geheim"},
        {"set", "--server", "neu.example.org", "--serverschluessel", "SHA256:kurz"},
        {"set", "--server", "neu.example.org", "--serverschluessel", "Vergessen"},
        {"set", "--server", "neu.example.org", "--serverschluessel",
         "SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM="},
        // A pin for FTPS while the mode stays SFTP.
        {"set", "--server", "neu.example.org", "--serverschluessel",
         "sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ="},
        {"set", "--modus", "ftps", "--serverschluessel",
         "SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM"},
    };
    for (const auto& call : refused) {
        const TToolRun run = runTool(args(call));
        SCOPED_TRACE(run.err.toStdString());
        EXPECT_EQ(run.exitCode, kExitBadArguments);
        // Errors go only to stderr, prefixed with the program name, and stdout stays empty.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("tavoren-settings: ")));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(fileBytes(dbPath()), dbBefore);
        EXPECT_EQ(fileBytes(iniPath()), iniBefore);
    }
    EXPECT_EQ(stored().FtpUrl, QStringLiteral("vorher.example.org"));
}

TEST_F(TSettingsToolTest, RefusedCallInAnEmptyFolderCreatesNoFiles)
{
    // Port 0 is out of range. The refused call leaves the folder without any entry, hidden ones
    // included, so no store is created for it.
    const TToolRun run = runTool(args({"set", "--port", "0"}));
    EXPECT_EQ(run.exitCode, kExitBadArguments);
    EXPECT_TRUE(QDir(fFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(TSettingsToolTest, UnusableStoreIsAnErrorAndTouchesNothing)
{
    QFile foreign(dbPath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated value are no database the store can open.
    foreign.write(QByteArray(4096, '\x42'));
    foreign.close();
    const QByteArray before = fileBytes(dbPath());

    // Reading and writing both end with the store-failure code and mention the settings database,
    // and neither changes that file nor creates the INI.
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
    for (const char* part :
         {"--password-stdin", "--kiosk <ja|nein>", "--dir <ORDNER>", "Optionen:", "--version",
          "--betriebszeit <VON-BIS|immer>", "--bildschirm-aus <BEFEHL>", "--bildschirm-an <BEFEHL>"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(part))) << part << " not in " << run.out.toStdString();
    // The text starts with the German word for usage and carries no English usage line.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Aufruf: "))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Usage")));
}

TEST_F(TSettingsToolTest, VersionAndTheBareCallAnswerWithoutTouchingAnything)
{
    const TToolRun version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, kExitOk);
    // The version line is exactly the program name, the project version and a line end.
    EXPECT_EQ(version.out, QStringLiteral("tavoren-settings " TAVOREN_PROJECT_VERSION "\n"));

    const TToolRun bare = runTool({});
    // Without arguments the tool fails with the bad-arguments code and puts the short usage on
    // stderr, writing nothing to stdout.
    EXPECT_EQ(bare.exitCode, kExitBadArguments);
    EXPECT_TRUE(bare.out.isEmpty());
    EXPECT_TRUE(bare.err.contains(QStringLiteral("tavoren-settings --dir ORDNER show")))
        << bare.err.toStdString();
}

TEST_F(TSettingsToolTest, OptionInPlaceOfAValueIsRefusedNotStored)
{
    // A plain parser would take --user as the value of --server; the tool refuses the call and
    // asks for --server=WERT.
    const TToolRun run = runTool(args({"set", "--server", "--user", "tafel"}));
    EXPECT_EQ(run.exitCode, kExitBadArguments);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--server=WERT"))) << run.err.toStdString();
    EXPECT_TRUE(QDir(fFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Given with "=", a value may start with a dash.
    ASSERT_EQ(runTool(args({"set", "--verzeichnis=-flugbuch-"})).exitCode, kExitOk);
    // Given through '=', a value that starts and ends with a dash is stored as given.
    EXPECT_EQ(stored().FtpVerzeichnis, QStringLiteral("-flugbuch-"));
}

TEST_F(TSettingsToolTest, KioskIsSetAndShown)
{
    ASSERT_EQ(runTool(args({"set", "--kiosk", "ja"})).exitCode, kExitOk);
    EXPECT_TRUE(stored().Kiosk);
    EXPECT_TRUE(runTool(args({"show"})).out.contains(QStringLiteral("Kiosk-Betrieb: ja\n")));
    ASSERT_EQ(runTool(args({"set", "--kiosk", "nein"})).exitCode, kExitOk);
    EXPECT_FALSE(stored().Kiosk);
    EXPECT_TRUE(runTool(args({"show"})).out.contains(QStringLiteral("Kiosk-Betrieb: nein\n")));
}

TEST_F(TSettingsToolTest, OperatingHoursAndScreenCommandsAreSetShownAndWarnedAbout)
{
    // A window across midnight and two screen commands are set in one call; show prints them back
    // unchanged and writes no warning.
    const TToolRun set = runTool(args({"set", "--betriebszeit", "18:00-02:00", "--bildschirm-aus",
                                       "cec-ctl --standby", "--bildschirm-an", "cec-ctl --image-view-on"}));
    ASSERT_EQ(set.exitCode, kExitOk) << set.err.toStdString();
    EXPECT_EQ(stored().Betriebszeit, TBetriebszeit::fromMinutes(18 * 60, 2 * 60));
    const TToolRun show = runTool(args({"show"}));
    for (const char* line : {"Betriebszeit: 18:00-02:00\n", "Bildschirm aus: cec-ctl --standby\n",
                             "Bildschirm an: cec-ctl --image-view-on\n"})
        EXPECT_TRUE(show.out.contains(QString::fromUtf8(line)))
            << line << " not in " << show.out.toStdString();
    EXPECT_TRUE(show.err.isEmpty()) << show.err.toStdString();

    // immer clears the window and --bildschirm-an= clears the on command, while the off command,
    // not named here, stays.
    ASSERT_EQ(runTool(args({"set", "--betriebszeit", "immer", "--bildschirm-an="})).exitCode, kExitOk);
    EXPECT_TRUE(stored().Betriebszeit.isAlways());
    EXPECT_EQ(stored().BildschirmAus, QStringLiteral("cec-ctl --standby"));
    EXPECT_TRUE(stored().BildschirmAn.isEmpty());

    // Refused: nothing written.
    const QByteArray iniBefore = fileBytes(iniPath());
    // 08:00-21 lacks the minutes of the end, so the call is refused and the INI keeps its bytes.
    const TToolRun refused = runTool(args({"set", "--betriebszeit", "08:00-21"}));
    EXPECT_EQ(refused.exitCode, kExitBadArguments);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("„08:00-21“ für --betriebszeit")))
        << refused.err.toStdString();
    EXPECT_EQ(fileBytes(iniPath()), iniBefore);

    // A window written by hand that the board cannot read keeps it awake; show says so.
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The INI is overwritten with just the section and one unreadable window. show then reports
    // the board as running always, explains why on stderr and still exits with the OK code.
    ini.write("[Einstellung]\nBetriebszeit=8 bis 21\n");
    ini.close();
    const TToolRun warned = runTool(args({"show"}));
    EXPECT_EQ(warned.exitCode, kExitOk);
    EXPECT_TRUE(warned.out.contains(QStringLiteral("Betriebszeit: immer\n"))) << warned.out.toStdString();
    EXPECT_TRUE(warned.err.contains(QStringLiteral("Betriebszeit=8 bis 21 ist weder")))
        << warned.err.toStdString();
}

TEST_F(TSettingsToolTest, ShowInAnEmptyFolderSaysSoAndCreatesNothing)
{
    const TToolRun run = runTool(args({"show"}));
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_TRUE(run.out.contains(QStringLiteral("keine Einstellungen gespeichert"))) << run.out.toStdString();
    EXPECT_TRUE(QDir(fFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(TSettingsToolTest, ShowChangesNoFileAndWarnsAboutValuesOutsideTheDialogsBounds)
{
    // A stored server and a hand-edited INI.
    ASSERT_EQ(runTool(args({"set", "--server", "flugbuch.example.org"})).exitCode, kExitOk);
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // FtpIntervall=2 lies inside 1 to 120 and must not be warned about; ScrollIntervall=-5 lies
    // below 1 and must be.
    ini.write("[Einstellung]\nFtpIntervall=2\nScrollIntervall=-5\n");
    ini.close();
    const QByteArray dbBefore = fileBytes(dbPath());
    const QByteArray iniBefore = fileBytes(iniPath());
    // The list of entries, hidden ones included, shows that show creates no file of any kind.
    const QStringList filesBefore =
        QDir(fFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const TToolRun run = runTool(args({"show"}));

    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Server: flugbuch.example.org\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("ScrollIntervall=-5"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("FtpIntervall"))) << run.err.toStdString();
    EXPECT_EQ(fileBytes(dbPath()), dbBefore);
    EXPECT_EQ(fileBytes(iniPath()), iniBefore);
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              filesBefore);
}

TEST_F(TSettingsToolTest, ShowReadsAPlainDatabaseWithoutEncryptingIt)
{
    // An empty file is a plain database to SQLite, as older versions left it
    // before their first save; opening it for writing would encrypt it.
    QFile plain(dbPath());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const TToolRun run = runTool(args({"show"}));

    EXPECT_EQ(run.exitCode, kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Server: \n"))) << run.out.toStdString();
    EXPECT_EQ(QFileInfo(dbPath()).size(), 0) << "show must not encrypt it or create a table";
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// Read-only files and folders stay as they are, for root too: the store
// checks the write permission bits, not only what the kernel would allow.
TEST_F(TSettingsToolTest, ReadOnlyFilesAndFoldersAreNamedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        bool folder; // the folder itself, else the file below
        const char* file;
    };
    const std::vector<Case> cases = {
        {"read-only INI", false, "Tavoren.ini"},
        {"read-only database", false, "Viewer_Einstellungen.db"},
        {"read-only folder", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so permissions left by one case cannot affect the next.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QStringList base{QStringLiteral("--dir"), folder.path(), QStringLiteral("set")};
        ASSERT_EQ(
            runTool(base + QStringList{QStringLiteral("--server"), QStringLiteral("vorher.example.org")})
                .exitCode,
            kExitOk);
        // target is what loses its write permission: either the folder itself or one of the two
        // files in it.
        const QString target = c.folder ? folder.path() : folder.filePath(QString::fromUtf8(c.file));
        const QString db = folder.filePath(QStringLiteral("Viewer_Einstellungen.db"));
        const QString ini = folder.filePath(QStringLiteral("Tavoren.ini"));
        const QByteArray dbBefore = fileBytes(db);
        const QByteArray iniBefore = fileBytes(ini);
        // The folder keeps its execute bit so the files inside stay readable; a file loses its
        // owner write bit.
        const auto readOnly =
            c.folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::ReadGroup;
        const auto restore = c.folder ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      : QFile::ReadOwner | QFile::WriteOwner;
        ASSERT_TRUE(QFile::setPermissions(target, readOnly));

        const TToolRun run =
            runTool(base + QStringList{QStringLiteral("--server"), QStringLiteral("neu.example.org"),
                                       QStringLiteral("--intervall"), QStringLiteral("9")});
        const TToolRun show = runTool({QStringLiteral("--dir"), folder.path(), QStringLiteral("show")});
        // Permissions are put back right after the two runs, so the folder can be removed at the
        // end of the loop body whatever the checks find.
        ASSERT_TRUE(QFile::setPermissions(target, restore));

        EXPECT_EQ(run.exitCode, kExitStoreFailed);
        // The message names the read-only path and does not call the store damaged.
        EXPECT_TRUE(run.err.contains(QStringLiteral("Keine Schreibrechte für „%1“").arg(target)))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("beschädigt"))) << run.err.toStdString();
        EXPECT_EQ(fileBytes(db), dbBefore);
        EXPECT_EQ(fileBytes(ini), iniBefore);
        // Reading still works.
        EXPECT_EQ(show.exitCode, kExitOk) << show.err.toStdString();
        EXPECT_TRUE(show.out.contains(QStringLiteral("Server: vorher.example.org\n")));
    }
}

// A link to a settings file kept elsewhere is never written or chmodded through.
TEST_F(TSettingsToolTest, SymlinkedSettingsFilesAreNamedAndLeftAlone)
{
    for (const char* file : {"Tavoren.ini", "Viewer_Einstellungen.db"}) {
        SCOPED_TRACE(file);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
        // Both folders get a real store first; then one file in folder is replaced by a link to
        // the same file in elsewhere.
        for (const QTemporaryDir* dir : {&folder, &elsewhere})
            ASSERT_EQ(runTool({QStringLiteral("--dir"), dir->path(), QStringLiteral("set"),
                               QStringLiteral("--server"), QStringLiteral("vorher.example.org")})
                          .exitCode,
                      kExitOk);
        const QString link = folder.filePath(QString::fromUtf8(file));
        const QString target = elsewhere.filePath(QString::fromUtf8(file));
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(target, link));
        // Mode 0604 on the target makes any chmod done through the link visible in the comparison
        // below.
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QByteArray targetBefore = fileBytes(target);
        const QFile::Permissions permissionsBefore = QFile::permissions(target);

        const TToolRun run = runTool({QStringLiteral("--dir"), folder.path(), QStringLiteral("set"),
                                      QStringLiteral("--server"), QStringLiteral("neu.example.org")});
        EXPECT_EQ(run.exitCode, kExitStoreFailed);
        // The call fails with the store-failure code and names the link. Neither the link nor the
        // target's bytes or permissions change.
        EXPECT_TRUE(run.err.contains(QStringLiteral("„%1“ ist ein symbolischer Verweis").arg(link)))
            << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(fileBytes(target), targetBefore);
        EXPECT_EQ(QFile::permissions(target), permissionsBefore);
    }
}

// The tool's standard input is a terminal here: what is typed must not show.
TEST_F(TSettingsToolTest, PasswordTypedOnATerminalIsNotEchoed)
{
    const QByteArray prompt = "Passwort (wird nicht angezeigt): ";
    // Typed, or the tool ended by a signal while it waits: the terminal gets its echo back either way.
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "ended by SIGTERM");
        int master = -1;
        int slave = -1;
        // The slave side becomes the tool's standard input; the master side plays keyboard and
        // screen.
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const auto closeBoth = qScopeGuard([&] {
            ::close(master);
            ::close(slave);
        });
        // A non-blocking master lets the loop below read what the terminal shows and stop once
        // nothing is left, instead of blocking.
        ASSERT_EQ(::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK), 0);
        QProcess tool;
        // ptsname gives the path of the slave device, so the tool opens that terminal as its
        // standard input.
        tool.setStandardInputFile(QString::fromUtf8(::ptsname(master)));
        tool.setReadChannel(QProcess::StandardError);
        tool.start(QStringLiteral(TAVOREN_SETTINGS_TOOL), args({"set", "--password-stdin"}));
        ASSERT_TRUE(tool.waitForStarted(10000));
        // The prompt comes once the echo is off; typing earlier would be echoed by the terminal itself.
        QByteArray err;
        // Reads stderr until the prompt appears or nothing comes for ten seconds.
        while (!err.contains(prompt) && tool.waitForReadyRead(10000))
            err += tool.readAllStandardError();
        ASSERT_TRUE(err.contains(prompt)) << err.toStdString();
        if (typed) {
            const QByteArray line = "geheim-am-Terminal\n";
            ASSERT_EQ(::write(master, line.constData(), std::size_t(line.size())), line.size());
        } else {
            // Sends SIGTERM while the tool waits for input. The tool must give the terminal its
            // echo back and still end by the signal, which shows as a crash exit.
            tool.terminate();
        }
        ASSERT_TRUE(tool.waitForFinished(30000));

        QByteArray screen;
        std::array<char, 256> chunk{};
        // Drains what the terminal echoed; read fails with EAGAIN once the non-blocking master is
        // empty, which ends the loop.
        for (ssize_t n = 0; (n = ::read(master, chunk.data(), chunk.size())) > 0;)
            screen.append(chunk.data(), n);
        termios after{};
        // The terminal settings are read from the slave after the tool has ended, so they show
        // what it left behind.
        ASSERT_EQ(::tcgetattr(slave, &after), 0);
        EXPECT_TRUE(after.c_lflag & ECHO) << "the echo is back on";
        // With the echo off, the typed password must be absent from the screen while the line end
        // still shows, and the store must hold the password.
        if (typed) {
            EXPECT_EQ(tool.exitCode(), kExitOk) << tool.readAllStandardError().toStdString();
            EXPECT_FALSE(screen.contains("geheim")) << screen.toStdString();
            EXPECT_TRUE(screen.contains("\n")) << "Enter still moves to the next line";
            EXPECT_EQ(stored().FtpPasswort, QStringLiteral("geheim-am-Terminal"));
        } else {
            EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
        }
    }
}

} // namespace
