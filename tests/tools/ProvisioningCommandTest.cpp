/*
 * Tests the settings tool's argument parsing and its reports without running the program.
 * parseProvisioningArguments turns words into either a command or an error text, and the command's
 * applyTo writes the given values into a TFtpDataRec. settingsOutsideBounds and describeSettings
 * turn a record into warnings and into the text that show prints. Failures are checked by a part
 * of the German message; successes are checked by comparing whole records before and after
 * applyTo.
 */
#include "tools/ProvisioningCommand.h"

#include "settings/FtpDataRec.h"
#include "tools/SettingsReport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Puts --dir with the test's folder in front, since the parser refuses calls without an existing
// folder; the remaining words are appended as UTF-8.
QStringList words(const QString& folder, std::vector<const char*> rest)
{
    QStringList list{QStringLiteral("--dir"), folder};
    for (const char* word : rest)
        list << QString::fromUtf8(word);
    return list;
}

class TProvisioningParseTest : public ::testing::Test
{
protected:
    // A fresh, existing folder for each test, so that --dir passes the parser's existence check.
    QTemporaryDir fFolder;
};

TEST_F(TProvisioningParseTest, RefusedCallsNameTheProblem)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* messagePart;
    };
    // Each case must be refused with no command, and only a part of the message is matched, so the
    // rest of it may change. The ranges are port 1 to 65535, fetch interval 1 to 120 minutes,
    // scroll interval 1 to 1000 ms and pixel step 1 to 5, whether the value comes as a separate
    // word or after '='. A password is never taken on the command line, a repeated option is
    // refused, and a screen command quoted with single quotes is refused.
    const std::vector<Case> cases = {
        {{"set", "--port", "abc"}, "„abc“ für --port"},
        {{"set", "--port", "0"}, "1 bis 65535"},
        {{"set", "--port", "65536"}, "1 bis 65535"},
        {{"set", "--port", "-22"}, "--port"},
        {{"set", "--port", "22.0"}, "--port"},
        {{"set", "--port", "99999999999999"}, "--port"},
        {{"set", "--intervall", "0"}, "1 bis 120 Minuten"},
        {{"set", "--intervall=121"}, "1 bis 120 Minuten"},
        {{"set", "--scrollintervall", "1001"}, "1 bis 1000 Millisekunden"},
        {{"set", "--pixelstep", "6"}, "1 bis 5 Pixel"},
        {{"set", "--pixelstep", ""}, "--pixelstep"},
        {{"set", "--modus", "scp"}, "sftp und ftps"},
        {{"set", "--farbe", "rot"}, "Unbekannte Option „--farbe“"},
        {{"set", "--password", "geheim"}, "--password-stdin"},
        {{"set", "--password=geheim"}, "--password-stdin"},
        {{"set", "--server", "a", "--server", "b"}, "mehrfach"},
        {{"set", "--server"}, "fehlt ihr Wert"},
        {{"set"}, "mindestens eine Einstellung"},
        {{"show", "--server", "a"}, "keine Einstellungen"},
        {{"löschen"}, "Unbekannter Befehl"},
        {{}, "show oder set"},
        {{"show", "set"}, "show oder set"},
        // A following option is no value, whatever Qt's parser would take.
        {{"set", "--server", "--user", "tafel"}, "--server=WERT"},
        {{"set", "--user", "-x"}, "fehlt ihr Wert"},
        {{"set", "--intervall", "-5"}, "fehlt ihr Wert"},
        {{"set", "--intervall=-5"}, "1 bis 120 Minuten"},
        {{"set", "--kiosk", "vielleicht"}, "ja und nein"},
        {{"set", "--kiosk", "1"}, "„1“ für --kiosk"},
        {{"set", "--kiosk", "ja", "--kiosk", "nein"}, "mehrfach"},
        {{"set", "--betriebszeit", "8-21"}, "„8-21“ für --betriebszeit"},
        {{"set", "--betriebszeit", "08:00-25:00"}, "08:00-21:00"},
        {{"set", "--betriebszeit", "nie"}, "immer"},
        {{"set", "--betriebszeit"}, "fehlt ihr Wert"},
        {{"set", "--bildschirm-aus", "sh -c 'xset dpms force off'"}, "einfache Anführungszeichen"},
        {{"set", "--bildschirm-an", "--on"}, "--bildschirm-an=WERT"},
    };
    for (const Case& c : cases) {
        const QStringList arguments = words(fFolder.path(), c.arguments);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // A separate word that starts with a dash counts as the next option, so --intervall -5 has
        // no value, while --intervall=-5 reaches the range check.
        const TProvisioningParse parse = parseProvisioningArguments(arguments);
        EXPECT_FALSE(parse.command.has_value());
        EXPECT_TRUE(parse.error.contains(QString::fromUtf8(c.messagePart))) << parse.error.toStdString();
    }
}

TEST_F(TProvisioningParseTest, HelpVersionAndNoArgumentsAreTheirOwnAnswers)
{
    // --help answers even after an invalid port value, so a request for help wins over a value
    // error; -h and -v are the short forms.
    const std::vector<std::pair<QStringList, TProvisioningCommand::Action>> answers = {
        {{QStringLiteral("--help")}, TProvisioningCommand::Action::Help},
        {{QStringLiteral("-h")}, TProvisioningCommand::Action::Help},
        {{QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--help")},
         TProvisioningCommand::Action::Help},
        {{QStringLiteral("--version")}, TProvisioningCommand::Action::Version},
        {{QStringLiteral("-v")}, TProvisioningCommand::Action::Version},
    };
    for (const auto& [arguments, action] : answers) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const TProvisioningParse parse = parseProvisioningArguments(arguments);
        ASSERT_TRUE(parse.command) << parse.error.toStdString();
        EXPECT_EQ(parse.command->action, action);
    }
    // No words at all give no command but an error that equals the short usage text, which names
    // the show call.
    const TProvisioningParse bare = parseProvisioningArguments({});
    EXPECT_FALSE(bare.command);
    EXPECT_EQ(bare.error, provisioningShortUsage());
    EXPECT_TRUE(bare.error.contains(QStringLiteral("tavoren-settings --dir ORDNER show")));
}

TEST_F(TProvisioningParseTest, KioskTakesJaOrNeinInAnyCase)
{
    // Case is ignored for ja and nein; each record starts with the opposite value, so applyTo must
    // really write it.
    for (const auto& [word, on] :
         std::vector<std::pair<const char*, bool>>{{"ja", true}, {"JA", true}, {"Nein", false}}) {
        SCOPED_TRACE(word);
        const TProvisioningParse parse =
            parseProvisioningArguments(words(fFolder.path(), {"set", "--kiosk", word}));
        ASSERT_TRUE(parse.command) << parse.error.toStdString();
        TFtpDataRec rec;
        rec.Kiosk = !on;
        parse.command->applyTo(rec);
        EXPECT_EQ(rec.Kiosk, on);
    }
}

TEST_F(TProvisioningParseTest, OperatingHoursAndScreenCommandsAreSetOrCleared)
{
    // The window is given with an en dash, the off command with blanks around it, and
    // --bildschirm-an= with nothing, which clears the stored command. --modus sftp leaves UseFTPS
    // as a fresh record holds it.
    const TProvisioningParse parse = parseProvisioningArguments(words(
        fFolder.path(), {"set", "--betriebszeit", "18:00–02:00", "--bildschirm-aus",
                         " wlr-randr --output HDMI-A-1 --off ", "--bildschirm-an=", "--modus", "sftp"}));
    ASSERT_TRUE(parse.command) << parse.error.toStdString();
    TFtpDataRec rec;
    rec.BildschirmAn = QStringLiteral("vcgencmd display_power 1");
    rec.Kiosk = true;
    TFtpDataRec expected = rec;
    parse.command->applyTo(rec);
    // A window across midnight is kept as from 18:00 to 02:00, that is 1080 to 120 minutes, with
    // the end below the start.
    expected.Betriebszeit = TBetriebszeit::fromMinutes(18 * 60, 2 * 60);
    expected.BildschirmAus = QStringLiteral("wlr-randr --output HDMI-A-1 --off");
    expected.BildschirmAn = QString();
    EXPECT_EQ(rec, expected);

    // Words grouped by double quotes are the board's own quoting, and fine.
    for (const char* value : {"immer", "IMMER", "08:00-08:00"}) {
        SCOPED_TRACE(value);
        const TProvisioningParse always = parseProvisioningArguments(
            words(fFolder.path(),
                  {"set", "--betriebszeit", value, "--bildschirm-aus", "sh -c \"echo it's off; exit 3\""}));
        ASSERT_TRUE(always.command) << always.error.toStdString();
        // Each round first applies the 18:00 to 02:00 command again, so every value must turn a
        // set window back into always; 08:00-08:00 counts as always too.
        parse.command->applyTo(rec);
        always.command->applyTo(rec);
        EXPECT_TRUE(rec.Betriebszeit.isAlways());
        EXPECT_EQ(rec.BildschirmAus, QStringLiteral("sh -c \"echo it's off; exit 3\""));
    }
}

TEST_F(TProvisioningParseTest, FolderMustBeGivenAndExist)
{
    // Without --dir there is no command at all; a named folder that does not exist is refused with
    // a message saying so.
    EXPECT_FALSE(parseProvisioningArguments({QStringLiteral("show")}).command);
    const TProvisioningParse missing = parseProvisioningArguments(
        {QStringLiteral("--dir"), fFolder.filePath(QStringLiteral("fehlt")), QStringLiteral("show")});
    EXPECT_FALSE(missing.command);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("existiert nicht"))) << missing.error.toStdString();
}

TEST_F(TProvisioningParseTest, SetChangesOnlyTheGivenValuesAtTheBounds)
{
    // Every value sits at the end of its range. --verzeichnis with an empty word clears the
    // directory, and the mode is read regardless of case.
    const TProvisioningParse parse = parseProvisioningArguments(words(
        fFolder.path(), {"set", "--port=65535", "--modus", "FTPS", "--intervall", "120", "--scrollintervall",
                         "1", "--pixelstep", "5", "--verzeichnis", "", "--kiosk", "ja", "--password-stdin"}));
    ASSERT_TRUE(parse.command) << parse.error.toStdString();
    EXPECT_EQ(parse.command->action, TProvisioningCommand::Action::Set);
    EXPECT_TRUE(parse.command->passwordFromStdin);

    TFtpDataRec rec;
    rec.FtpUrl = QStringLiteral("bleibt.example.org");
    rec.FtpBenutzername = QStringLiteral("bleibt");
    rec.pFlugleiterHeight = 300.0f;
    // Server, user and pFlugleiterHeight are not named in the call and must come through applyTo
    // unchanged.
    TFtpDataRec expected = rec;
    parse.command->applyTo(rec);
    expected.FtpPort = QStringLiteral("65535");
    expected.UseFTPS = true;
    expected.FtpIntervall = 120;
    expected.ScrollIntervall = 1;
    expected.PixelStep = 5;
    expected.FtpVerzeichnis = QString();
    expected.Kiosk = true;
    EXPECT_EQ(rec, expected);
}

// The tool reads a port as the connection does, and stores it plainly.
TEST_F(TProvisioningParseTest, PortIsReadAsTheConnectionReadsIt)
{
    // Blanks, a plus sign and leading zeros are accepted as parseWholeNumber accepts them, and the
    // port is stored as the plain number 22.
    for (const char* given : {"22", " 22", "22\t", "+22", "0022"}) {
        SCOPED_TRACE(given);
        const TProvisioningParse parse =
            parseProvisioningArguments(words(fFolder.path(), {"set", "--port", given}));
        ASSERT_TRUE(parse.command) << parse.error.toStdString();
        TFtpDataRec rec;
        rec.FtpPort = QStringLiteral("21");
        parse.command->applyTo(rec);
        EXPECT_EQ(rec.FtpPort, u"22");
    }
}

TEST(TSettingsOutsideBoundsTest, NamesEachValueTheDialogWouldRefuse)
{
    struct Case
    {
        const char* name;
        std::function<void(TFtpDataRec&)> change;
        const char* warning; // nullptr: none
    };
    // Each case changes one field of a default record. Defaults and the exact bounds give no
    // warning; every value out of range gives exactly one warning, naming the field and its value.
    const std::vector<Case> cases = {
        {"defaults", [](TFtpDataRec&) {}, nullptr},
        {"bounds themselves",
         [](TFtpDataRec& r) {
             r.FtpPort = QStringLiteral("65535");
             r.FtpIntervall = 120;
             r.ScrollIntervall = 1;
             r.PixelStep = 5;
         },
         nullptr},
        {"negative scroll interval", [](TFtpDataRec& r) { r.ScrollIntervall = -5; }, "ScrollIntervall=-5"},
        {"fetch interval 0", [](TFtpDataRec& r) { r.FtpIntervall = 0; }, "FtpIntervall=0"},
        {"fetch interval 121", [](TFtpDataRec& r) { r.FtpIntervall = 121; }, "FtpIntervall=121"},
        {"pixel step 6", [](TFtpDataRec& r) { r.PixelStep = 6; }, "PixelStep=6 liegt außerhalb"},
        {"port word", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("ssh"); }, "Port „ssh“"},
        {"port 0", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("0"); }, "Port „0“"},
        // What the connection takes is no warning, what it does not take is one.
        {"port between blanks", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral(" 22\t"); }, nullptr},
        {"port with plus sign", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("+22"); }, nullptr},
        {"port in hex", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("0x16"); }, "Port „0x16“"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFtpDataRec rec;
        c.change(rec);
        const QStringList warnings = settingsOutsideBounds(rec);
        if (!c.warning) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            continue;
        }
        // Exactly one warning per changed field, so a single bad value is not reported twice.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(QString::fromUtf8(c.warning)))
            << warnings.front().toStdString();
    }
}

TEST(TDescribeSettingsTest, ShowsThePasswordOnlyAsSetOrEmpty)
{
    TFtpDataRec rec;
    rec.FtpPasswort = QStringLiteral("s3cr3t-Wort");
    // The report states only whether a password is stored; the password text itself may not appear
    // anywhere in it.
    const QString shown = describeSettings(rec);
    EXPECT_FALSE(shown.contains(rec.FtpPasswort));
    EXPECT_TRUE(shown.contains(QStringLiteral("Passwort: (gesetzt)\n")));

    rec.FtpPasswort.clear();
    EXPECT_TRUE(describeSettings(rec).contains(QStringLiteral("Passwort: (leer)\n")));
}

TEST(TDescribeSettingsTest, ShowsOperatingHoursAndCommandsAndWarnsAboutAnUnreadableWindow)
{
    TFtpDataRec rec;
    const QString defaults = describeSettings(rec);
    for (const char* line :
         {"Betriebszeit: immer\n", "Bildschirm aus: (kein Befehl)\n", "Bildschirm an: (kein Befehl)\n"})
        EXPECT_TRUE(defaults.contains(QString::fromUtf8(line)))
            << line << " not in " << defaults.toStdString();

    // 08:00 to 21:00 as minutes is 480 to 1260, shown back as 08:00-21:00.
    rec.Betriebszeit = TBetriebszeit::fromMinutes(8 * 60, 21 * 60);
    rec.BildschirmAus = QStringLiteral("xset dpms force off");
    rec.BildschirmAn = QStringLiteral("xset dpms force on");
    const QString set = describeSettings(rec);
    for (const char* line : {"Betriebszeit: 08:00-21:00\n", "Bildschirm aus: xset dpms force off\n",
                             "Bildschirm an: xset dpms force on\n"})
        EXPECT_TRUE(set.contains(QString::fromUtf8(line))) << line << " not in " << set.toStdString();

    // A null text means no window was stored and gives a null warning; a readable window or immer
    // gives none either.
    EXPECT_TRUE(unreadableBetriebszeit(QString()).isNull());
    EXPECT_TRUE(unreadableBetriebszeit(QStringLiteral("08:00-21:00")).isNull());
    EXPECT_TRUE(unreadableBetriebszeit(QStringLiteral("immer")).isNull());
    // An unreadable window such as 8-21 is named with its key, together with the note that the
    // board then runs always.
    const QString warning = unreadableBetriebszeit(QStringLiteral("8-21"));
    EXPECT_TRUE(warning.contains(QStringLiteral("Betriebszeit=8-21"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("läuft daher immer"))) << warning.toStdString();
    // Emptied by hand: the board runs always, and show says why.
    EXPECT_FALSE(unreadableBetriebszeit(QStringLiteral("")).isNull());
}

TEST(TDescribeSettingsTest, ShowsTheKioskSwitch)
{
    TFtpDataRec rec;
    rec.Kiosk = true;
    EXPECT_TRUE(describeSettings(rec).contains(QStringLiteral("Kiosk-Betrieb: ja\n")));
    rec.Kiosk = false;
    EXPECT_TRUE(describeSettings(rec).contains(QStringLiteral("Kiosk-Betrieb: nein\n")));
}

} // namespace
