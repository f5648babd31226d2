#include "ProvisioningCommand.h"

#include "ViewerConst.h"

#include <QTemporaryDir>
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
    };
    for (const Case& c : cases) {
        const QStringList arguments = words(fFolder.path(), c.arguments);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const TProvisioningParse parse = parseProvisioningArguments(arguments);
        EXPECT_FALSE(parse.command.has_value());
        EXPECT_TRUE(parse.error.contains(QString::fromUtf8(c.messagePart))) << parse.error.toStdString();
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
                         "1", "--pixelstep", "5", "--verzeichnis", "", "--password-stdin"}));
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
    EXPECT_EQ(rec, expected);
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

} // namespace
