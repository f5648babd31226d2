#pragma once

#include <QString>
#include <functional>
#include <vector>

class QCommandLineParser;
struct TProvisioningCommand;

// One option of tavoren-settings that takes a value.
struct TValueOption
{
    QString name;
    QString valueName;
    QString description;
    // Stores a checked value in the command, or returns a German error text.
    std::function<QString(TProvisioningCommand&, const QString& option, const QString& value)> store;
};

const std::vector<TValueOption>& valueOptions();
bool isValueOption(const QString& name);
// Every option, the help's description and the positional command.
void configureProvisioningParser(QCommandLineParser& parser);
extern const QString kPasswordStdinOption;
