// tavoren-settings: provisions the board's settings on kiosks without a
// keyboard, through the same store the board reads them with.
#include "EinstellungenDB.h"
#include "ProvisioningCommand.h"
#include "TextTrim.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int fail(int exitCode, const QString& message)
{
    print(stderr, QStringLiteral("tavoren-settings: ") + message + u'\n');
    return exitCode;
}

// One line, without its line end; nullopt when the input ended before it.
std::optional<QString> readPasswordLine()
{
    std::string line;
    if (!std::getline(std::cin, line) && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line);
}

int run(const TProvisioningCommand& command)
{
    std::optional<QString> password;
    if (command.passwordFromStdin) {
        password = readPasswordLine();
        if (!password)
            return fail(kExitBadArguments, QStringLiteral("Auf der Standardeingabe kam kein Passwort an."));
        // The board would never start fetching with it, so it is refused here, where someone is watching.
        if (TrimBlanksAndControls(*password).isEmpty())
            return fail(kExitBadArguments, QStringLiteral("Das Passwort von der Standardeingabe ist leer. "
                                                          "Nichts wurde geändert."));
    }

    TViewerDBManager store(command.folder);
    if (!store.EinstConnectOK()) {
        return fail(
            kExitStoreFailed,
            QStringLiteral("Die Einstellungsdatenbank „%1“ lässt sich nicht öffnen (beschädigt, nicht "
                           "lesbar oder unter einem anderen Passwort verschlüsselt). Nichts wurde geändert.")
                .arg(store.databasePath()));
    }
    try {
        TFtpDataRec rec;
        store.LoadEinstellungen(rec);
        if (command.action == TProvisioningCommand::Action::Show) {
            print(stdout, describeSettings(rec));
            return kExitOk;
        }
        command.applyTo(rec);
        if (password)
            rec.FtpPasswort = *password;
        store.SaveEinstellungen(rec);
        print(stdout, QStringLiteral("Einstellungen gespeichert.\n"));
        return kExitOk;
    } catch (const TEinstellungenError& error) {
        return fail(kExitStoreFailed, QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const TProvisioningParse parse = parseProvisioningArguments(arguments);
    if (!parse.command)
        return fail(kExitBadArguments, parse.error + QStringLiteral("\nHilfe: tavoren-settings --help"));
    if (parse.command->action == TProvisioningCommand::Action::Help) {
        print(stdout, provisioningUsage());
        return kExitOk;
    }
    return run(*parse.command);
}
