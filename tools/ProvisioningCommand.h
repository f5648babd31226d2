#pragma once

#include "settings/FtpDataRec.h"
#include "settings/SettingCodec.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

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

    // For Set: the values given on the command line, in a record, and the
    // keys of those given. An empty server key forgets the stored one.
    TFtpDataRec given;
    QStringList givenKeys;
    // The password is never an argument: it comes from standard input.
    bool passwordFromStdin = false;

    // Copies the given values into rec; the password is set separately. A
    // changed server, port or mode drops the stored server key, unless the
    // command gives one.
    void applyTo(TFtpDataRec& rec) const;
    // Whether the command line gave this setting.
    template <typename Field> bool gives(const Field& field) const
    {
        return givenKeys.contains(SettingFields::keyOf(field));
    }
    // Records a checked value of the command line.
    template <typename Field, typename Value> void give(const Field& field, Value value)
    {
        given.*field.member = std::move(value);
        givenKeys << SettingFields::keyOf(field);
    }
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
// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStoreFailed = 1;
inline constexpr int kExitBadArguments = 2;
