#pragma once

#include <QString>
#include <QStringList>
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
        Help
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
    // The password is never an argument: it comes from standard input.
    bool passwordFromStdin = false;

    // Copies the given values into rec; the password is set separately.
    void applyTo(TFtpDataRec& rec) const;
};

// The outcome of parsing: a command, or a German message for stderr.
struct TProvisioningParse
{
    std::optional<TProvisioningCommand> command;
    QString error;
};

// arguments without the program name.
TProvisioningParse parseProvisioningArguments(const QStringList& arguments);

QString provisioningUsage();
// All settings as lines of text; the password only as set or empty.
QString describeSettings(const TFtpDataRec& rec);

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStoreFailed = 1;
inline constexpr int kExitBadArguments = 2;
