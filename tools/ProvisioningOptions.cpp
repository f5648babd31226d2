/*
 * Builds the table of value-taking options of the provisioning tool and registers them, with help,
 * version and the password-stdin flag, on a QCommandLineParser. Each table entry pairs an option
 * name, a value name and a German help text with a setter that checks the raw argument and either
 * records it in a TProvisioningCommand through give, which also notes the setting's key, or
 * returns a German message; an empty returned string means the value was accepted. Small factories
 * build the setters per field kind (text, number, port, switch, command), and two free functions
 * handle the server key and the operating hours. valueOptions builds the table once, on first use,
 * and both configureProvisioningParser and isValueOption read that same table.
 */
#include "ProvisioningOptions.h"

#include "ProvisioningCommand.h"
#include "SettingsReport.h"
#include "settings/ServerKeyText.h"
#include "settings/SettingCodec.h"
#include "text/WholeNumber.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QStringList>

// A flag without a value, so it is registered separately and is not in the table of value options.
const QString kPasswordStdinOption = QStringLiteral("password-stdin");

namespace {

using namespace SettingFields;
using C = TProvisioningCommand;
using TSetter = decltype(TValueOption::store);

// %1 is the value exactly as typed and %2 the option as the caller passes it, so the message shows
// the user's own input next to the allowed range.
QString notInBounds(const QString& option, const QString& value, const SettingsTable::TNumberSetting& setting)
{
    return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt ist eine ganze Zahl von %3.")
        .arg(value, option, boundsText(setting));
}

// A whole number in the range the settings dialog accepts.
std::optional<std::int32_t> numberInBounds(const SettingsTable::TNumberSetting& setting, const QString& value)
{
    // An unreadable text and a number outside the setting's range both give nullopt, so callers
    // report one message for either case.
    const std::optional<std::int32_t> number = parseWholeNumber(value);
    if (!number || !setting.contains(*number))
        return std::nullopt;
    return number;
}

// Text values are taken as they stand, without trimming, and an empty value is recorded too.
TSetter text(const TTextField& field)
{
    return [field](C& c, const QString&, const QString& v) {
        c.give(field, v);
        return QString();
    };
}

TSetter number(const TNumberField& field)
{
    // The field is captured by value, so the setter stays usable after this factory returns and
    // the table keeps it.
    return [field](C& c, const QString& o, const QString& v) {
        const std::optional<std::int32_t> value = numberInBounds(*field.setting, v);
        if (!value)
            return notInBounds(o, v, *field.setting);
        c.give(field, *value);
        return QString();
    };
}

// Kept as the text the board would store: the number without blanks or sign.
TSetter port(const TPortField& field)
{
    // The range check is the same as for number fields, but the record gets the reformatted number
    // rather than v, so the stored port text is always in one form.
    return [field](C& c, const QString& o, const QString& v) {
        const std::optional<std::int32_t> value = numberInBounds(*field.setting, v);
        if (!value)
            return notInBounds(o, v, *field.setting);
        c.give(field, QString::number(*value));
        return QString();
    };
}

// Which of a switch's words the help and the errors name first.
enum class TFirstWord
{
    Off,
    On
};

// The switch's two words, as the command line takes them.
QStringList switchWords(const TSwitchField& field, TFirstWord first)
{
    // Both words and, in choice, the value are lowercased, so matching ignores case.
    const QString off = QString::fromUtf8(field.offWord).toLower();
    const QString on = QString::fromUtf8(field.onWord).toLower();
    // The order only affects how help and error texts list the words; matching does not depend on
    // it.
    return first == TFirstWord::Off ? QStringList{off, on} : QStringList{on, off};
}

// One of the switch's words, in any case.
TSetter choice(const TSwitchField& field, TFirstWord first)
{
    return [field, first](C& c, const QString& o, const QString& v) {
        const QStringList words = switchWords(field, first);
        const QString word = v.toLower();
        if (!words.contains(word)) {
            return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind %3.")
                .arg(v, o, words.join(QStringLiteral(" und ")));
        }
        // Since the word already passed the contains check, any word other than the on word must
        // be the off word and is stored as false.
        c.give(field, word == QString::fromUtf8(field.onWord).toLower());
        return QString();
    };
}

// Compared exactly, so only this lowercase spelling forgets the key.
const QString kVergessen = QStringLiteral("vergessen");

QString storeServerSchluessel(C& c, const QString& option, const QString& value)
{
    if (value == kVergessen) {
        // An empty key is the record's way to forget: applyTo then drops the stored one.
        c.give(kServerSchluesselField, QString());
        return QString();
    }
    // Only the form is checked here; whether the key fits the transfer mode is checked after
    // applyTo by serverSchluesselMismatch, because the mode may come from the stored record rather
    // than from this call.
    if (serverKeyForm(value) == TServerKeyForm::Invalid) {
        return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind vergessen, ein SFTP-Schlüssel "
                              "SHA256:… (wie ssh-keygen -lf ihn zeigt) und ein FTPS-Schlüssel sha256//… "
                              "(SHA-256 des öffentlichen Schlüssels, Base64).")
            .arg(value, option);
    }
    c.give(kServerSchluesselField, value);
    return QString();
}

QString storeBetriebszeit(C& c, const QString& option, const QString& value)
{
    // What gets recorded is the parsed window, not the text, so the record only ever holds a form
    // the board can read.
    if (const std::optional<TBetriebszeit> window = parse(kBetriebszeitField, value)) {
        c.give(kBetriebszeitField, *window);
        return QString();
    }
    return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind VON-BIS mit Uhrzeiten hh:mm, z. B. "
                          "08:00-21:00 oder über Mitternacht 18:00-02:00, und immer.")
        .arg(value, option);
}

// The board runs the command without a shell, split like a command line in
// which only double quotes group words; shell quoting would reach the
// program as part of its arguments.
TSetter command(const TTextField& field)
{
    return [field](C& c, const QString& o, const QString& v) {
        // The value is trimmed so that surrounding blanks are neither stored nor turned into
        // words.
        const QString trimmed = v.trimmed();
        for (const QString& word : QProcess::splitCommand(trimmed)) {
            // A word that begins or ends with a single quote shows that shell quoting was used: sh
            // -c 'echo aus' splits into sh, -c, 'echo and aus' and is refused.
            if (word.startsWith(u'\'') || word.endsWith(u'\'')) {
                return QStringLiteral("Ungültiger Befehl „%1“ für %2: der Befehl läuft ohne Shell, einfache "
                                      "Anführungszeichen gelten nicht. Wörter mit Leerzeichen stehen in "
                                      "doppelten Anführungszeichen, z. B. sh -c \"echo aus\".")
                    .arg(v, o);
            }
        }
        // The trimmed text is stored, not the split words; an empty value yields no words and is
        // stored as empty, which means no command.
        c.give(field, trimmed);
        return QString();
    };
}

} // namespace

const std::vector<TValueOption>& valueOptions()
{
    // A function-local static, so the table and the bound texts in its descriptions are built
    // once, on the first call; the order of the entries is the order in which the parser registers
    // the options.
    static const std::vector<TValueOption> options = {
        {QStringLiteral("dir"), QStringLiteral("ORDNER"),
         QStringLiteral("Arbeitsordner der Tafel, z. B. ~/tavoren (immer anzugeben)."),
         [](C& c, const QString&, const QString& v) {
             // The folder is not a setting, so it goes into c.folder and never into givenKeys.
             c.folder = v;
             return QString();
         }},
        {QStringLiteral("server"), QStringLiteral("NAME"), QStringLiteral("Name oder Adresse des Servers."),
         text(kServerField)},
        {QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("Benutzername auf dem Server."),
         text(kBenutzerField)},
        {QStringLiteral("port"), QStringLiteral("P"),
         QStringLiteral("Port, ") + boundsText(*kPortField.setting) + u'.', port(kPortField)},
        {QStringLiteral("verzeichnis"), QStringLiteral("PFAD"),
         QStringLiteral("Verzeichnis der Flugbuchdateien auf dem Server."), text(kVerzeichnisField)},
        {QStringLiteral("modus"), switchWords(kModusField, TFirstWord::Off).join(u'|'),
         QStringLiteral("Übertragungsart."), choice(kModusField, TFirstWord::Off)},
        {QStringLiteral("intervall"), QStringLiteral("MIN"),
         QStringLiteral("Abrufabstand, ") + boundsText(*kFtpIntervallField.setting) + u'.',
         number(kFtpIntervallField)},
        {QStringLiteral("scrollintervall"), QStringLiteral("MS"),
         QStringLiteral("Takt des Bildlaufs, ") + boundsText(*kScrollIntervallField.setting) + u'.',
         number(kScrollIntervallField)},
        {QStringLiteral("pixelstep"), QStringLiteral("N"),
         QStringLiteral("Pixel pro Takt, ") + boundsText(*kPixelStepField.setting, TUnitText::Left) + u'.',
         number(kPixelStepField)},
        {QStringLiteral("kiosk"), switchWords(kKioskField, TFirstWord::On).join(u'|'),
         QStringLiteral("Kiosk-Betrieb für eine unbeaufsichtigte Tafel."),
         choice(kKioskField, TFirstWord::On)},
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
         command(kBildschirmAusField)},
        {QStringLiteral("bildschirm-an"), QStringLiteral("BEFEHL"),
         QStringLiteral("Befehl, der den Bildschirm am Ende der Ruhezeit einschaltet; leer: keiner."),
         command(kBildschirmAnField)},
    };
    return options;
}

bool isValueOption(const QString& name)
{
    // A linear search by exact name over the same table that configureProvisioningParser
    // registers.
    for (const TValueOption& option : valueOptions()) {
        if (option.name == name)
            return true;
    }
    return false;
}

void configureProvisioningParser(QCommandLineParser& parser)
{
    // A single dash followed by a word is read as a long option, so -server x means the same as
    // --server x.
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
    // Each table option is created with a value name, which makes the parser require a value for
    // it.
    for (const TValueOption& option : valueOptions())
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    parser.addOption(
        QCommandLineOption(kPasswordStdinOption,
                           QStringLiteral("Liest das Serverpasswort als eine Zeile von der Standardeingabe "
                                          "(am Terminal ohne Anzeige der Zeichen).")));
    parser.addPositionalArgument(QStringLiteral("befehl"),
                                 QStringLiteral("show zeigt die Einstellungen, set ändert die angegebenen."));
}
