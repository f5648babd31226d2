#include "ProvisioningCommand.h"

#include "ViewerConst.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>

namespace {

// The bounds of the settings dialog's spin boxes.
struct TBounds
{
    std::int32_t low;
    std::int32_t high;
};
constexpr TBounds kPortBounds{1, 65535};
constexpr TBounds kIntervallBounds{1, 120};
constexpr TBounds kScrollBounds{1, 1000};
constexpr TBounds kPixelStepBounds{1, 5};

// Digits only: "+5", " 5" or "5.0" are as wrong on a kiosk as "fünf".
std::optional<std::int32_t> boundedNumber(const QString& text, TBounds bounds)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const std::int32_t value = text.toInt();
    if (value < bounds.low || value > bounds.high)
        return std::nullopt;
    return value;
}

QString outOfBounds(const QString& option, const QString& value, TBounds bounds, const QString& unit)
{
    return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt ist eine ganze Zahl von %3 bis %4%5.")
        .arg(value, option)
        .arg(bounds.low)
        .arg(bounds.high)
        .arg(unit);
}

class TArgumentParser
{
public:
    explicit TArgumentParser(TProvisioningCommand& command) : fCommand(command) {}

    // Returns an error text, or a null string when the option was taken.
    QString takeValue(const QString& option, const QString& value);

    static bool takesValue(const QString& option) { return valueOptions().contains(option); }

private:
    using TSetter =
        std::function<QString(TProvisioningCommand&, const QString& option, const QString& value)>;
    static const std::map<QString, TSetter>& valueOptions();

    TProvisioningCommand& fCommand;
};

template <typename T> QString storeText(std::optional<T>& field, const T& value)
{
    field = value;
    return QString();
}

QString storeNumber(std::optional<std::int32_t>& field, const QString& option, const QString& value,
                    TBounds bounds, const QString& unit)
{
    const std::optional<std::int32_t> number = boundedNumber(value, bounds);
    if (!number)
        return outOfBounds(option, value, bounds, unit);
    field = number;
    return QString();
}

const std::map<QString, TArgumentParser::TSetter>& TArgumentParser::valueOptions()
{
    using C = TProvisioningCommand;
    static const std::map<QString, TSetter> options = {
        {QStringLiteral("--dir"),
         [](C& c, const QString&, const QString& v) {
             c.folder = v;
             return QString();
         }},
        {QStringLiteral("--server"),
         [](C& c, const QString&, const QString& v) {
             return storeText(c.server, v);
         }},
        {QStringLiteral("--user"),
         [](C& c, const QString&, const QString& v) {
             return storeText(c.user, v);
         }},
        {QStringLiteral("--verzeichnis"),
         [](C& c, const QString&, const QString& v) {
             return storeText(c.verzeichnis, v);
         }},
        {QStringLiteral("--port"),
         [](C& c, const QString& o, const QString& v) {
             std::optional<std::int32_t> number;
             const QString error = storeNumber(number, o, v, kPortBounds, QString());
             if (number)
                 c.port = QString::number(*number);
             return error;
         }},
        {QStringLiteral("--modus"),
         [](C& c, const QString& o, const QString& v) {
             const QString mode = v.toLower();
             if (mode != QStringLiteral("sftp") && mode != QStringLiteral("ftps"))
                 return QStringLiteral("Ungültiger Wert „%1“ für %2: erlaubt sind sftp und ftps.").arg(v, o);
             return storeText(c.useFtps, mode == QStringLiteral("ftps"));
         }},
        {QStringLiteral("--intervall"),
         [](C& c, const QString& o, const QString& v) {
             return storeNumber(c.intervall, o, v, kIntervallBounds, QStringLiteral(" Minuten"));
         }},
        {QStringLiteral("--scrollintervall"),
         [](C& c, const QString& o, const QString& v) {
             return storeNumber(c.scrollIntervall, o, v, kScrollBounds, QStringLiteral(" Millisekunden"));
         }},
        {QStringLiteral("--pixelstep"),
         [](C& c, const QString& o, const QString& v) {
             return storeNumber(c.pixelStep, o, v, kPixelStepBounds, QStringLiteral(" Pixel"));
         }},
    };
    return options;
}

QString TArgumentParser::takeValue(const QString& option, const QString& value)
{
    return valueOptions().at(option)(fCommand, option, value);
}

bool hasSetValues(const TProvisioningCommand& c)
{
    return c.server || c.user || c.port || c.verzeichnis || c.useFtps || c.intervall || c.scrollIntervall ||
           c.pixelStep || c.passwordFromStdin;
}

TProvisioningParse refuse(const QString& message)
{
    return TProvisioningParse{std::nullopt, message};
}

} // namespace

TProvisioningParse parseProvisioningArguments(const QStringList& arguments)
{
    TProvisioningCommand command;
    TArgumentParser parser(command);
    QStringList seen;
    QStringList positional;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h"))
            return TProvisioningParse{TProvisioningCommand{}, QString()};
        if (!option.startsWith(u'-')) {
            positional << option;
            continue;
        }
        std::optional<QString> value;
        if (const qsizetype equals = option.indexOf(u'='); equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        }
        if (seen.contains(option))
            return refuse(QStringLiteral("Die Option %1 ist mehrfach angegeben.").arg(option));
        seen << option;

        if (option == QStringLiteral("--password-stdin") && !value) {
            command.passwordFromStdin = true;
            continue;
        }
        if (option == QStringLiteral("--password") || option == QStringLiteral("--passwort")) {
            return refuse(QStringLiteral("Das Passwort wird nie auf der Befehlszeile angegeben: mit "
                                         "--password-stdin wird es von der Standardeingabe gelesen."));
        }
        if (!TArgumentParser::takesValue(option))
            return refuse(QStringLiteral("Unbekannte Option „%1“.").arg(arguments.at(i)));
        if (!value) {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("Der Option %1 fehlt ihr Wert.").arg(option));
            value = arguments.at(++i);
        }
        if (const QString error = parser.takeValue(option, *value); !error.isNull())
            return refuse(error);
    }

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
    rec.FtpUrl = server.value_or(rec.FtpUrl);
    rec.FtpBenutzername = user.value_or(rec.FtpBenutzername);
    rec.FtpPort = port.value_or(rec.FtpPort);
    rec.FtpVerzeichnis = verzeichnis.value_or(rec.FtpVerzeichnis);
    rec.UseFTPS = useFtps.value_or(rec.UseFTPS);
    rec.FtpIntervall = intervall.value_or(rec.FtpIntervall);
    rec.ScrollIntervall = scrollIntervall.value_or(rec.ScrollIntervall);
    rec.PixelStep = pixelStep.value_or(rec.PixelStep);
}

QString provisioningUsage()
{
    return QStringLiteral(
        "Aufruf:\n"
        "  tavoren-settings --dir ORDNER show\n"
        "  tavoren-settings --dir ORDNER set [--server S] [--user U] [--port P] [--verzeichnis D]\n"
        "                   [--modus sftp|ftps] [--intervall MIN] [--scrollintervall MS] [--pixelstep N]\n"
        "                   [--password-stdin]\n"
        "\n"
        "Liest und schreibt die Einstellungen der Anzeigetafel im Arbeitsordner ORDNER.\n"
        "  --port             1 bis 65535\n"
        "  --intervall        Abrufintervall, 1 bis 120 Minuten\n"
        "  --scrollintervall  1 bis 1000 Millisekunden\n"
        "  --pixelstep        1 bis 5 Pixel\n"
        "  --password-stdin   liest das Serverpasswort als eine Zeile von der Standardeingabe\n"
        "\n"
        "Exit-Code: 0 erfolgreich, 1 Einstellungen nicht lesbar oder schreibbar, 2 ungültiger Aufruf.\n");
}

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
                          "Abrufintervall: %7 Minuten\n"
                          "Scrollintervall: %8 Millisekunden\n"
                          "Pixelschritt: %9\n")
               .arg(rec.FtpUrl, rec.FtpBenutzername, password, rec.FtpPort, rec.FtpVerzeichnis,
                    rec.UseFTPS ? QStringLiteral("FTPS") : QStringLiteral("SFTP"),
                    QString::number(rec.FtpIntervall), QString::number(rec.ScrollIntervall),
                    QString::number(rec.PixelStep)) +
           QStringLiteral("Höhe Flugleiterbereich: %1\n").arg(rec.pFlugleiterHeight);
}
