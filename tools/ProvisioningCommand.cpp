#include "ProvisioningCommand.h"

#include "settings/FtpDataRec.h"
#include "settings/ServerKeyText.h"
#include "settings/SettingsTable.h"
#include "text/WholeNumber.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <map>
#include <vector>

namespace {

// The same bounds as the settings dialog's.
using TSetting = SettingsTable::TNumberSetting;

enum class TUnit
{
    Shown,
    Left
};

QString boundsText(const TSetting& setting, TUnit unit = TUnit::Shown)
{
    const QString unitText = QString::fromUtf8(setting.unit);
    return QStringLiteral("%1 bis %2%3")
        .arg(setting.low)
        .arg(setting.high)
        .arg(unit == TUnit::Shown && !unitText.isEmpty() ? u' ' + unitText : QString());
}

using C = TProvisioningCommand;
// Stores a checked value, or returns a German error text.
using TSetter = std::function<QString(C&, const QString& option, const QString& value)>;

struct TValueOption
{
    QString name;
    QString valueName;
    QString description;
    TSetter store;
};

QString storeNumber(std::optional<std::int32_t>& field, const QString& option, const QString& value,
                    const TSetting& setting)
{
    const std::optional<std::int32_t> number = parseWholeNumber(value);
    if (!number || !setting.contains(*number)) {
        return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt ist eine ganze Zahl von %3.")
            .arg(value, option, boundsText(setting));
    }
    field = number;
    return QString();
}

TSetter text(std::optional<QString> C::*field)
{
    return [field](C& c, const QString&, const QString& v) {
        c.*field = v;
        return QString();
    };
}

TSetter number(std::optional<std::int32_t> C::*field, const TSetting& setting)
{
    return [field, &setting](C& c, const QString& o, const QString& v) {
        return storeNumber(c.*field, o, v, setting);
    };
}

// One of two words, case-insensitive; allowed names them for the error.
TSetter choice(std::optional<bool> C::*field, const QString& whenFalse, const QString& whenTrue,
               const QString& allowed)
{
    return [=](C& c, const QString& o, const QString& v) {
        const QString word = v.toLower();
        if (word != whenFalse && word != whenTrue)
            return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind %3.").arg(v, o, allowed);
        c.*field = word == whenTrue;
        return QString();
    };
}

const QString kVergessen = QStringLiteral("vergessen");

QString storeServerSchluessel(C& c, const QString& option, const QString& value)
{
    if (value == kVergessen) {
        c.serverSchluessel = QString();
        return QString();
    }
    if (serverKeyForm(value) == TServerKeyForm::Invalid) {
        return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind vergessen, ein SFTP-Schlüssel "
                              "SHA256:… (wie ssh-keygen -lf ihn zeigt) und ein FTPS-Schlüssel sha256//… "
                              "(SHA-256 des öffentlichen Schlüssels, Base64).")
            .arg(value, option);
    }
    c.serverSchluessel = value;
    return QString();
}

QString storeBetriebszeit(C& c, const QString& option, const QString& value)
{
    c.betriebszeit = TBetriebszeit::parse(value);
    if (c.betriebszeit)
        return QString();
    return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind VON-BIS mit Uhrzeiten hh:mm, z. B. "
                          "08:00-21:00 oder über Mitternacht 18:00-02:00, und immer.")
        .arg(value, option);
}

// The board runs the command without a shell, split like a command line in
// which only double quotes group words; shell quoting would reach the
// program as part of its arguments.
TSetter command(std::optional<QString> C::*field)
{
    return [field](C& c, const QString& o, const QString& v) {
        const QString trimmed = v.trimmed();
        for (const QString& word : QProcess::splitCommand(trimmed)) {
            if (word.startsWith(u'\'') || word.endsWith(u'\'')) {
                return QStringLiteral("Ungültiger Befehl „%1“ für %2: der Befehl läuft ohne Shell, einfache "
                                      "Anführungszeichen gelten nicht. Wörter mit Leerzeichen stehen in "
                                      "doppelten Anführungszeichen, z. B. sh -c \"echo aus\".")
                    .arg(v, o);
            }
        }
        c.*field = trimmed;
        return QString();
    };
}

const std::vector<TValueOption>& valueOptions()
{
    static const std::vector<TValueOption> options = {
        {QStringLiteral("dir"), QStringLiteral("ORDNER"),
         QStringLiteral("Arbeitsordner der Tafel, z. B. ~/tavoren (immer anzugeben)."),
         [](C& c, const QString&, const QString& v) {
             c.folder = v;
             return QString();
         }},
        {QStringLiteral("server"), QStringLiteral("NAME"), QStringLiteral("Name oder Adresse des Servers."),
         text(&C::server)},
        {QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("Benutzername auf dem Server."),
         text(&C::user)},
        {QStringLiteral("port"), QStringLiteral("P"),
         QStringLiteral("Port, ") + boundsText(SettingsTable::kPort) + u'.',
         [](C& c, const QString& o, const QString& v) {
             std::optional<std::int32_t> port;
             const QString error = storeNumber(port, o, v, SettingsTable::kPort);
             if (port)
                 c.port = QString::number(*port);
             return error;
         }},
        {QStringLiteral("verzeichnis"), QStringLiteral("PFAD"),
         QStringLiteral("Verzeichnis der Flugbuchdateien auf dem Server."), text(&C::verzeichnis)},
        {QStringLiteral("modus"), QStringLiteral("sftp|ftps"), QStringLiteral("Übertragungsart."),
         choice(&C::useFtps, QStringLiteral("sftp"), QStringLiteral("ftps"),
                QStringLiteral("sftp und ftps"))},
        {QStringLiteral("intervall"), QStringLiteral("MIN"),
         QStringLiteral("Abrufabstand, ") + boundsText(SettingsTable::kFtpIntervall) + u'.',
         number(&C::intervall, SettingsTable::kFtpIntervall)},
        {QStringLiteral("scrollintervall"), QStringLiteral("MS"),
         QStringLiteral("Takt des Bildlaufs, ") + boundsText(SettingsTable::kScrollIntervall) + u'.',
         number(&C::scrollIntervall, SettingsTable::kScrollIntervall)},
        {QStringLiteral("pixelstep"), QStringLiteral("N"),
         QStringLiteral("Pixel pro Takt, ") + boundsText(SettingsTable::kPixelStep, TUnit::Left) + u'.',
         number(&C::pixelStep, SettingsTable::kPixelStep)},
        {QStringLiteral("kiosk"), QStringLiteral("ja|nein"),
         QStringLiteral("Kiosk-Betrieb für eine unbeaufsichtigte Tafel."),
         choice(&C::kiosk, QStringLiteral("nein"), QStringLiteral("ja"), QStringLiteral("ja und nein"))},
        {QStringLiteral("serverschluessel"), QStringLiteral("SCHLÜSSEL|vergessen"),
         QStringLiteral("Schlüssel, den der Server zeigen muss, bevor er das Passwort bekommt: SHA256:… "
                        "(SFTP) oder sha256//… (FTPS). vergessen löscht den gespeicherten; die nächste "
                        "Verbindung speichert dann den Schlüssel, den sie sieht."),
         storeServerSchluessel},
        {QStringLiteral("betriebszeit"), QStringLiteral("VON-BIS|immer"),
         QStringLiteral("Betriebszeit, z. B. 08:00-21:00 (über Mitternacht 18:00-02:00); außerhalb ruht "
                        "die Tafel. Gleiche Zeiten oder immer: kein Ruhen."),
         storeBetriebszeit},
        {QStringLiteral("bildschirm-aus"), QStringLiteral("BEFEHL"),
         QStringLiteral("Befehl, der den Bildschirm zu Beginn der Ruhezeit ausschaltet, ohne Shell "
                        "ausgeführt; leer: keiner."),
         command(&C::bildschirmAus)},
        {QStringLiteral("bildschirm-an"), QStringLiteral("BEFEHL"),
         QStringLiteral("Befehl, der den Bildschirm am Ende der Ruhezeit einschaltet; leer: keiner."),
         command(&C::bildschirmAn)},
    };
    return options;
}

const QString kPasswordStdin = QStringLiteral("password-stdin");

void configure(QCommandLineParser& parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Liest und schreibt die Einstellungen der Anzeigetafel im Arbeitsordner ORDNER.\n"
                       "  tavoren-settings --dir ORDNER show\n"
                       "  tavoren-settings --dir ORDNER set [Optionen]\n"
                       "Ein Wert, der mit - beginnt, wird als --option=WERT angegeben.\n"
                       "Exit-Code: 0 erfolgreich, 1 Einstellungen nicht lesbar oder schreibbar, "
                       "2 ungültiger Aufruf."));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const TValueOption& option : valueOptions())
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    parser.addOption(QCommandLineOption(
        kPasswordStdin, QStringLiteral("Liest das Serverpasswort als eine Zeile von der Standardeingabe "
                                       "(am Terminal ohne Anzeige der Zeichen).")));
    parser.addPositionalArgument(QStringLiteral("befehl"),
                                 QStringLiteral("show zeigt die Einstellungen, set ändert die angegebenen."));
}

bool hasSetValues(const TProvisioningCommand& c)
{
    return c.server || c.user || c.port || c.verzeichnis || c.useFtps || c.intervall || c.scrollIntervall ||
           c.pixelStep || c.kiosk || c.serverSchluessel || c.betriebszeit || c.bildschirmAus ||
           c.bildschirmAn || c.passwordFromStdin;
}

TProvisioningParse refuse(const QString& message)
{
    return TProvisioningParse{std::nullopt, message};
}

bool isValueOption(const QString& name)
{
    for (const TValueOption& option : valueOptions()) {
        if (option.name == name)
            return true;
    }
    return false;
}

// Qt's parser takes the next word as the value even when it is an option
// ("--server --user tafel"); such a call is refused before it stores a name
// like "--user" as the server.
QString missingValue(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word == QStringLiteral("--"))
            break;
        if (!word.startsWith(u'-') || word.contains(u'='))
            continue;
        const QString name = word.mid(word.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (!isValueOption(name))
            continue;
        if (i + 1 >= arguments.size())
            return QStringLiteral("Der Option %1 fehlt ihr Wert.").arg(word);
        if (arguments.at(i + 1).startsWith(u'-')) {
            return QStringLiteral("Der Option %1 fehlt ihr Wert: „%2“ ist eine Option. Ein Wert, der mit - "
                                  "beginnt, wird als %1=WERT angegeben.")
                .arg(word, arguments.at(i + 1));
        }
    }
    return QString();
}

} // namespace

TProvisioningParse parseProvisioningArguments(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return refuse(provisioningShortUsage());

    QCommandLineParser parser;
    configure(parser);
    const bool parsed = parser.parse(QStringList{QStringLiteral("tavoren-settings")} + arguments);

    TProvisioningCommand command;
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        command.action = TProvisioningCommand::Action::Help;
        return TProvisioningParse{command, QString()};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        command.action = TProvisioningCommand::Action::Version;
        return TProvisioningParse{command, QString()};
    }
    for (const QString& name : parser.unknownOptionNames()) {
        if (name == QStringLiteral("password") || name == QStringLiteral("passwort")) {
            return refuse(QStringLiteral("Das Passwort wird nie auf der Befehlszeile angegeben: mit "
                                         "--password-stdin wird es von der Standardeingabe gelesen."));
        }
    }
    if (const QString missing = missingValue(arguments); !missing.isNull())
        return refuse(missing);
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        return refuse(QStringLiteral("Unbekannte Option „%1%2“.")
                          .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    if (!parsed)
        return refuse(parser.errorText());

    for (const TValueOption& option : valueOptions()) {
        const QStringList values = parser.values(option.name);
        if (values.size() > 1)
            return refuse(QStringLiteral("Die Option --%1 ist mehrfach angegeben.").arg(option.name));
        if (values.isEmpty())
            continue;
        if (const QString error =
                option.store(command, QStringLiteral("--") + option.name, values.constFirst());
            !error.isNull())
            return refuse(error);
    }
    command.passwordFromStdin = parser.isSet(kPasswordStdin);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return refuse(QStringLiteral("Genau ein Befehl wird erwartet: show oder set."));
    if (positional.front() == QStringLiteral("show"))
        command.action = TProvisioningCommand::Action::Show;
    else if (positional.front() == QStringLiteral("set"))
        command.action = TProvisioningCommand::Action::Set;
    else
        return refuse(
            QStringLiteral("Unbekannter Befehl „%1“: erwartet wird show oder set.").arg(positional.front()));

    if (command.folder.isEmpty())
        return refuse(QStringLiteral("Der Arbeitsordner fehlt: --dir ORDNER angeben."));
    if (!QFileInfo(command.folder).isDir())
        return refuse(QStringLiteral("Der Arbeitsordner „%1“ existiert nicht.").arg(command.folder));
    if (command.action == TProvisioningCommand::Action::Show && hasSetValues(command))
        return refuse(QStringLiteral("show nimmt keine Einstellungen an; dafür gibt es set."));
    if (command.action == TProvisioningCommand::Action::Set && !hasSetValues(command))
        return refuse(QStringLiteral("set braucht mindestens eine Einstellung."));
    return TProvisioningParse{command, QString()};
}

void TProvisioningCommand::applyTo(TFtpDataRec& rec) const
{
    const TFtpDataRec before = rec;
    rec.FtpUrl = server.value_or(rec.FtpUrl);
    rec.FtpBenutzername = user.value_or(rec.FtpBenutzername);
    rec.FtpPort = port.value_or(rec.FtpPort);
    rec.FtpVerzeichnis = verzeichnis.value_or(rec.FtpVerzeichnis);
    rec.UseFTPS = useFtps.value_or(rec.UseFTPS);
    rec.FtpIntervall = intervall.value_or(rec.FtpIntervall);
    rec.ScrollIntervall = scrollIntervall.value_or(rec.ScrollIntervall);
    rec.PixelStep = pixelStep.value_or(rec.PixelStep);
    rec.Kiosk = kiosk.value_or(rec.Kiosk);
    rec.Betriebszeit = betriebszeit.value_or(rec.Betriebszeit);
    rec.BildschirmAus = bildschirmAus.value_or(rec.BildschirmAus);
    rec.BildschirmAn = bildschirmAn.value_or(rec.BildschirmAn);
    rec.ForgetServerSchluesselIfServerChanged(before);
    rec.ServerSchluessel = serverSchluessel.value_or(rec.ServerSchluessel);
}

QString TProvisioningCommand::serverSchluesselMismatch(const TFtpDataRec& rec) const
{
    if (!serverSchluessel || serverSchluessel->isEmpty())
        return QString();
    const TServerKeyForm expected = rec.UseFTPS ? TServerKeyForm::Ftps : TServerKeyForm::Sftp;
    if (serverKeyForm(*serverSchluessel) == expected)
        return QString();
    return QStringLiteral("Der Serverschlüssel „%1“ passt nicht zum Modus %2: dort gilt ein Schlüssel %3.")
        .arg(*serverSchluessel, rec.UseFTPS ? QStringLiteral("FTPS") : QStringLiteral("SFTP"),
             rec.UseFTPS ? QStringLiteral("sha256//…") : QStringLiteral("SHA256:…"));
}

QString provisioningHelp()
{
    QCommandLineParser parser;
    configure(parser);
    return parser.helpText();
}

QString provisioningVersion()
{
    return QStringLiteral("tavoren-settings %1\n").arg(QStringLiteral(TAVOREN_PRODUCT_VERSION));
}

QString provisioningShortUsage()
{
    return QStringLiteral("Aufruf:\n"
                          "  tavoren-settings --dir ORDNER show\n"
                          "  tavoren-settings --dir ORDNER set [--server S] [--user U] [--port P] ... "
                          "[--password-stdin]\n"
                          "Alle Optionen: tavoren-settings --help");
}

namespace {

QString describeOperatingHours(const TFtpDataRec& rec)
{
    const auto commandText = [](const QString& command) {
        return command.isEmpty() ? QStringLiteral("(kein Befehl)") : command;
    };
    return QStringLiteral("Betriebszeit: %1\n"
                          "Bildschirm aus: %2\n"
                          "Bildschirm an: %3\n")
        .arg(rec.Betriebszeit.toString(), commandText(rec.BildschirmAus), commandText(rec.BildschirmAn));
}

} // namespace

QString describeSettings(const TFtpDataRec& rec)
{
    const QString password =
        rec.FtpPasswort.isEmpty() ? QStringLiteral("(leer)") : QStringLiteral("(gesetzt)");
    return QStringLiteral("Server: %1\n"
                          "Benutzer: %2\n"
                          "Passwort: %3\n"
                          "Port: %4\n"
                          "Verzeichnis: %5\n"
                          "Modus: %6\n"
                          "Serverschlüssel: %10\n"
                          "Abrufintervall: %7 Minuten\n"
                          "Scrollintervall: %8 Millisekunden\n"
                          "Pixelschritt: %9\n")
               .arg(rec.FtpUrl, rec.FtpBenutzername, password, rec.FtpPort, rec.FtpVerzeichnis,
                    rec.UseFTPS ? QStringLiteral("FTPS") : QStringLiteral("SFTP"),
                    QString::number(rec.FtpIntervall), QString::number(rec.ScrollIntervall),
                    QString::number(rec.PixelStep),
                    rec.ServerSchluessel.isEmpty()
                        ? QStringLiteral(
                              "(keiner; die nächste Verbindung speichert den Schlüssel des Servers)")
                        : rec.ServerSchluessel) +
           QStringLiteral("Höhe Flugleiterbereich: %1\n"
                          "Kiosk-Betrieb: %2\n")
               .arg(rec.pFlugleiterHeight)
               .arg(rec.Kiosk ? QStringLiteral("ja") : QStringLiteral("nein")) +
           describeOperatingHours(rec);
}

QStringList settingsOutsideBounds(const TFtpDataRec& rec)
{
    QStringList warnings;
    const auto check = [&](const TSetting& setting, std::int32_t value) {
        if (!setting.contains(value)) {
            warnings << QStringLiteral("Warnung: %1=%2 liegt außerhalb dessen, was der Einstellungsdialog "
                                       "erlaubt (%3).")
                            .arg(QString::fromUtf8(setting.key))
                            .arg(value)
                            .arg(boundsText(setting));
        }
    };
    if (!rec.FtpPort.isEmpty()) {
        const std::optional<std::int32_t> port = parseWholeNumber(rec.FtpPort);
        if (!port || !SettingsTable::kPort.contains(*port)) {
            warnings << QStringLiteral("Warnung: der Port „%1“ ist keine Zahl von %2.")
                            .arg(rec.FtpPort, boundsText(SettingsTable::kPort));
        }
    }
    check(SettingsTable::kFtpIntervall, rec.FtpIntervall);
    check(SettingsTable::kScrollIntervall, rec.ScrollIntervall);
    check(SettingsTable::kPixelStep, rec.PixelStep);
    return warnings;
}

QString unreadableBetriebszeit(const QString& stored)
{
    if (stored.isNull() || TBetriebszeit::parse(stored))
        return QString();
    return QStringLiteral("Warnung: Betriebszeit=%1 ist weder VON-BIS (hh:mm-hh:mm) noch immer; die Tafel "
                          "läuft daher immer.")
        .arg(stored);
}

QString TGermanCommandLineTexts::translate(const char* context, const char* sourceText, const char*,
                                           int) const
{
    if (QByteArrayView(context) != "QCommandLineParser")
        return QString();
    static const std::map<QByteArrayView, QString> texts = {
        {"Displays help on commandline options.", QStringLiteral("Zeigt diese Hilfe.")},
        {"Displays help including Qt specific options.",
         QStringLiteral("Zeigt die Hilfe mit den Qt-Optionen.")},
        {"Displays version information.", QStringLiteral("Zeigt die Version.")},
        {"Usage: %1", QStringLiteral("Aufruf: %1")},
        {"[options]", QStringLiteral("[Optionen]")},
        {"Options:", QStringLiteral("Optionen:")},
        {"Arguments:", QStringLiteral("Argumente:")},
        {"Unknown option '%1'.", QStringLiteral("Unbekannte Option „%1“.")},
        {"Unknown options: %1.", QStringLiteral("Unbekannte Optionen: %1.")},
        {"Missing value after '%1'.", QStringLiteral("Der Option %1 fehlt ihr Wert.")},
        {"Unexpected value after '%1'.", QStringLiteral("Die Option %1 nimmt keinen Wert an.")},
    };
    const auto found = texts.find(QByteArrayView(sourceText));
    return found == texts.end() ? QString() : found->second;
}
