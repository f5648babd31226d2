/*
 * Turns the tavoren-settings arguments either into a TProvisioningCommand or into a refusal
 * message, then applies the parsed values to a settings record. Parsing runs Qt's parser and then
 * checks in a fixed order: help and version, password options, values swallowed by a following
 * option, unknown options, Qt errors, repeated or invalid values, the single show or set word, the
 * folder and whether values fit the action. applyTo overwrites only the fields the command gives,
 * and serverSchluesselMismatch checks a given key against the record's mode. Help text comes from
 * the same parser setup.
 */
#include "ProvisioningCommand.h"

#include "ProvisioningOptions.h"
#include "settings/ServerKeyText.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

bool hasSetValues(const TProvisioningCommand& c)
{
    // show must carry none of these, and set needs at least one.
    return !c.givenKeys.isEmpty() || c.passwordFromStdin;
}

TProvisioningParse refuse(const QString& message)
{
    // A refusal has no command; callers tell it apart by the empty optional.
    return TProvisioningParse{std::nullopt, message};
}

// Qt's parser takes the next word as the value even when it is an option
// ("--server --user tafel"); such a call is refused before it stores a name
// like "--user" as the server.
QString missingValue(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        // Words after "--" are positional, so no option can follow.
        if (word == QStringLiteral("--"))
            break;
        // Words that are not options, and the --name=value form, already carry their value.
        if (!word.startsWith(u'-') || word.contains(u'='))
            continue;
        // Strips one or two dashes: "--server" gives "server".
        const QString name = word.mid(word.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (!isValueOption(name))
            continue;
        if (i + 1 >= arguments.size())
            return QStringLiteral("Der Option %1 fehlt ihr Wert.").arg(word);
        // In "--server --user tafel" the word "--user" would become the server, so this case is
        // refused, with a hint to write --server=--user.
        if (arguments.at(i + 1).startsWith(u'-')) {
            return QStringLiteral("Der Option %1 fehlt ihr Wert: „%2“ ist eine Option. Ein Wert, der mit - "
                                  "beginnt, wird als %1=WERT angegeben.")
                .arg(word, arguments.at(i + 1));
        }
    }
    // A null string means nothing is missing; the caller tests isNull.
    return QString();
}

} // namespace

TProvisioningParse parseProvisioningArguments(const QStringList& arguments)
{
    // No arguments at all get the short usage instead of a Qt error.
    if (arguments.isEmpty())
        return refuse(provisioningShortUsage());

    QCommandLineParser parser;
    configureProvisioningParser(parser);
    // Qt's parser skips the first word as the program name, so one is put in front.
    const bool parsed = parser.parse(QStringList{QStringLiteral("tavoren-settings")} + arguments);

    TProvisioningCommand command;
    // Help and version are checked before any error, so they work even next to wrong words.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        command.action = TProvisioningCommand::Action::Help;
        return TProvisioningParse{command, QString()};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        command.action = TProvisioningCommand::Action::Version;
        return TProvisioningParse{command, QString()};
    }
    // A password option gets a specific refusal pointing to --password-stdin, not the generic
    // unknown-option text.
    for (const QString& name : parser.unknownOptionNames()) {
        if (name == QStringLiteral("password") || name == QStringLiteral("passwort")) {
            return refuse(QStringLiteral("Das Passwort wird nie auf der Befehlszeile angegeben: mit "
                                         "--password-stdin wird es von der Standardeingabe gelesen."));
        }
    }
    if (const QString missing = missingValue(arguments); !missing.isNull())
        return refuse(missing);
    if (!parser.unknownOptionNames().isEmpty()) {
        // Only the first unknown name is reported: "x" is shown as "-x" and "foo" as "--foo".
        const QString name = parser.unknownOptionNames().constFirst();
        return refuse(QStringLiteral("Unbekannte Option „%1%2“.")
                          .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    if (!parsed)
        return refuse(parser.errorText());

    for (const TValueOption& option : valueOptions()) {
        const QStringList values = parser.values(option.name);
        // An option given twice is refused rather than letting one value win.
        if (values.size() > 1)
            return refuse(QStringLiteral("Die Option --%1 ist mehrfach angegeben.").arg(option.name));
        if (values.isEmpty())
            continue;
        // store checks the value and writes it into command; a non-null result is its error
        // message.
        if (const QString error =
                option.store(command, QStringLiteral("--") + option.name, values.constFirst());
            !error.isNull())
            return refuse(error);
    }
    command.passwordFromStdin = parser.isSet(kPasswordStdinOption);

    const QStringList positional = parser.positionalArguments();
    // Refuses both no command word and two or more.
    if (positional.size() != 1)
        return refuse(QStringLiteral("Genau ein Befehl wird erwartet: show oder set."));
    if (positional.front() == QStringLiteral("show"))
        command.action = TProvisioningCommand::Action::Show;
    else if (positional.front() == QStringLiteral("set"))
        command.action = TProvisioningCommand::Action::Set;
    else
        return refuse(
            QStringLiteral("Unbekannter Befehl „%1“: erwartet wird show oder set.").arg(positional.front()));

    // The folder is filled from the value options stored above.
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
    // The old state lets ForgetServerSchluesselIfServerChanged see whether the server was
    // replaced.
    const TFtpDataRec before = rec;
    SettingFields::forEachField([&](const auto& field) {
        // Fields the command does not give keep their current values.
        if (gives(field))
            rec.*field.member = given.*field.member;
    });
    // A key given along with a new server is meant for it.
    if (!gives(SettingFields::kServerSchluesselField))
        rec.ForgetServerSchluesselIfServerChanged(before);
}

QString TProvisioningCommand::serverSchluesselMismatch(const TFtpDataRec& rec) const
{
    // If no key is given, or the given key is empty, there is nothing to check.
    if (!gives(SettingFields::kServerSchluesselField) || given.ServerSchluessel.isEmpty())
        return QString();
    // FTPS takes keys of the form "sha256//…" and SFTP takes keys of the form "SHA256:…", as the
    // message states.
    const TServerKeyForm expected = rec.UseFTPS ? TServerKeyForm::Ftps : TServerKeyForm::Sftp;
    if (serverKeyForm(given.ServerSchluessel) == expected)
        return QString();
    return QStringLiteral("Der Serverschlüssel „%1“ passt nicht zum Modus %2: dort gilt ein Schlüssel %3.")
        .arg(given.ServerSchluessel, rec.UseFTPS ? QStringLiteral("FTPS") : QStringLiteral("SFTP"),
             rec.UseFTPS ? QStringLiteral("sha256//…") : QStringLiteral("SHA256:…"));
}

QString provisioningHelp()
{
    // Built from the same configuration as parsing, so the help lists exactly the accepted
    // options.
    QCommandLineParser parser;
    configureProvisioningParser(parser);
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
