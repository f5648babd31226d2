#include "tools/ProvisioningCommand.h"

#include "logdata/ViewerConst.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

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
    QTemporaryDir fFolder;
};

TEST_F(TProvisioningParseTest, RefusedCallsNameTheProblem)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* messagePart;
    };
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
    };
    for (const Case& c : cases) {
        const QStringList arguments = words(fFolder.path(), c.arguments);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const TProvisioningParse parse = parseProvisioningArguments(arguments);
        EXPECT_FALSE(parse.command.has_value());
        EXPECT_TRUE(parse.error.contains(QString::fromUtf8(c.messagePart))) << parse.error.toStdString();
    }
}

TEST_F(TProvisioningParseTest, HelpVersionAndNoArgumentsAreTheirOwnAnswers)
{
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
    const TProvisioningParse bare = parseProvisioningArguments({});
    EXPECT_FALSE(bare.command);
    EXPECT_EQ(bare.error, provisioningShortUsage());
    EXPECT_TRUE(bare.error.contains(QStringLiteral("tavoren-settings --dir ORDNER show")));
}

TEST_F(TProvisioningParseTest, KioskTakesJaOrNeinInAnyCase)
{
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

TEST_F(TProvisioningParseTest, FolderMustBeGivenAndExist)
{
    EXPECT_FALSE(parseProvisioningArguments({QStringLiteral("show")}).command);
    const TProvisioningParse missing = parseProvisioningArguments(
        {QStringLiteral("--dir"), fFolder.filePath(QStringLiteral("fehlt")), QStringLiteral("show")});
    EXPECT_FALSE(missing.command);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("existiert nicht"))) << missing.error.toStdString();
}

TEST_F(TProvisioningParseTest, SetChangesOnlyTheGivenValuesAtTheBounds)
{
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

TEST(TSettingsOutsideBoundsTest, NamesEachValueTheDialogWouldRefuse)
{
    struct Case
    {
        const char* name;
        std::function<void(TFtpDataRec&)> change;
        const char* warning; // nullptr: none
    };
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
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(QString::fromUtf8(c.warning)))
            << warnings.front().toStdString();
    }
}

TEST(TDescribeSettingsTest, ShowsThePasswordOnlyAsSetOrEmpty)
{
    TFtpDataRec rec;
    rec.FtpPasswort = QStringLiteral("s3cr3t-Wort");
    const QString shown = describeSettings(rec);
    EXPECT_FALSE(shown.contains(rec.FtpPasswort));
    EXPECT_TRUE(shown.contains(QStringLiteral("Passwort: (gesetzt)\n")));

    rec.FtpPasswort.clear();
    EXPECT_TRUE(describeSettings(rec).contains(QStringLiteral("Passwort: (leer)\n")));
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
