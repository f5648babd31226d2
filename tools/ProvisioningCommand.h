#pragma once

#include "settings/Betriebszeit.h"

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <cstdint>
#include <optional>

struct TFtpDataRec;

// One call of the provisioning tool, checked before anything is written.
struct TProvisioningCommand
{
    enum class Action
    {
        Show,
        Set,
        Help,
        Version
    };

    Action action = Action::Help;
    QString folder;

    // For Set: only the values given on the command line.
    std::optional<QString> server;
    std::optional<QString> user;
    std::optional<QString> port;
    std::optional<QString> verzeichnis;
    std::optional<bool> useFtps;
    std::optional<std::int32_t> intervall;
    std::optional<std::int32_t> scrollIntervall;
    std::optional<std::int32_t> pixelStep;
    std::optional<bool> kiosk;
    // Empty: forget the stored key ("vergessen"); else a key in one of the two forms.
    std::optional<QString> serverSchluessel;
    std::optional<TBetriebszeit> betriebszeit;
    // Empty clears the command.
    std::optional<QString> bildschirmAus;
    std::optional<QString> bildschirmAn;
    // The password is never an argument: it comes from standard input.
    bool passwordFromStdin = false;

    // Copies the given values into rec; the password is set separately. A
    // changed server, port or mode drops the stored server key.
    void applyTo(TFtpDataRec& rec) const;
    // A German message when the given server key does not fit the mode rec
    // is in (after applyTo); else a null string.
    QString serverSchluesselMismatch(const TFtpDataRec& rec) const;
};

// The outcome of parsing: a command, or a German message for stderr.
struct TProvisioningParse
{
    std::optional<TProvisioningCommand> command;
    QString error;
};

// arguments without the program name.
TProvisioningParse parseProvisioningArguments(const QStringList& arguments);

// The full help, as --help prints it.
QString provisioningHelp();
// The version line, as --version prints it.
QString provisioningVersion();
// The few lines printed when the tool is called without arguments.
QString provisioningShortUsage();
// All settings as lines of text; the password only as set or empty.
QString describeSettings(const TFtpDataRec& rec);
// One German line per stored value the settings dialog would not accept.
QStringList settingsOutsideBounds(const TFtpDataRec& rec);
// A German warning when the operating hours as written in the INI file
// (null: not there) are no window the board can read, else a null string.
QString unreadableBetriebszeit(const QString& stored);

// German texts for the parts of the help and the errors Qt's command-line
// parser writes itself; installed on the application.
class TGermanCommandLineTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStoreFailed = 1;
inline constexpr int kExitBadArguments = 2;
