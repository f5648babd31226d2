// tavoren-settings: provisions the board's settings on kiosks without a
// keyboard, through the same store the board reads them with.
#include "GermanCommandLineTexts.h"
#include "PasswordInput.h"
#include "ProvisioningCommand.h"
#include "SettingsReport.h"
#include "settings/CoreDumps.h"
#include "settings/EinstellungenDB.h"
#include "settings/IniDocument.h"
#include "settings/SettingsTable.h"
#include "text/TextTrim.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The UTF-8 bytes are written directly, and each call flushes, so lines sent to stdout and
    // stderr keep their order on a shared terminal.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int fail(int exitCode, const QString& message)
{
    // Returns the exit code so callers can finish with a single return fail(...).
    print(stderr, QStringLiteral("tavoren-settings: ") + message + u'\n');
    return exitCode;
}

QString unreadableText(const TViewerDBManager& store)
{
    QString text =
        QStringLiteral("Die Einstellungsdatenbank „%1“ lässt sich nicht öffnen (beschädigt, nicht "
                       "lesbar oder unter einem anderen Schlüssel verschlüsselt). Nichts wurde geändert.")
            .arg(store.databasePath());
    // The cause is appended only when the store reports a non-empty one.
    if (const QString cause = store.openError(); !cause.isEmpty())
        text += QStringLiteral("\nUrsache: ") + cause;
    return text;
}

// Reads only: never creates or changes a file.
int show(const QString& folder)
{
    TViewerDBManager store(folder, TViewerDBManager::Access::ReadOnly);
    // If neither the database nor the INI file exists, the store is not opened at all; the command
    // reports that nothing is stored and exits with 0.
    if (!QFileInfo::exists(store.databasePath()) && !QFileInfo::exists(store.iniPath())) {
        print(stdout, QStringLiteral("Im Ordner „%1“ sind keine Einstellungen gespeichert.\n"
                                     "Einrichten: tavoren-settings --dir %1 set --server … --user … "
                                     "--password-stdin\n")
                          .arg(folder));
        return kExitOk;
    }
    if (!store.EinstConnectOK())
        return fail(kExitStoreFailed, unreadableText(store));
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    print(stdout, describeSettings(rec));
    QStringList warnings = settingsOutsideBounds(rec);
    // The record holds what the board makes of the text; only the file shows a typing error.
    const QString storedWindow = TIniDocument::readOrEmpty(store.iniPath())
                                     .value(QString::fromUtf8(SettingsTable::kIniSection),
                                            QString::fromUtf8(SettingsTable::kBetriebszeit.key));
    if (const QString warning = unreadableBetriebszeit(storedWindow); !warning.isNull())
        warnings << warning;
    for (const QString& warning : warnings)
        print(stderr, QStringLiteral("tavoren-settings: ") + warning + u'\n');
    return kExitOk;
}

int set(const TProvisioningCommand& command)
{
    std::optional<QString> password;
    if (command.passwordFromStdin) {
        // The password is read before the store is constructed, so a missing or empty password
        // stops the tool before any settings file is touched.
        password = readPasswordLine();
        if (!password)
            return fail(kExitBadArguments, QStringLiteral("Auf der Standardeingabe kam kein Passwort an."));
        // The board would never start fetching with it, so it is refused here, where someone is watching.
        if (TrimBlanksAndControls(*password).isEmpty())
            return fail(kExitBadArguments, QStringLiteral("Das Passwort von der Standardeingabe ist leer. "
                                                          "Nichts wurde geändert."));
    }

    TViewerDBManager store(command.folder);
    // Unreadable, not writable and not connectable are checked in this order, and each ends with
    // exit code 1 before anything is saved.
    if (store.databaseUnreadable())
        return fail(kExitStoreFailed, unreadableText(store));
    if (const QString problem = store.writeProblem(); !problem.isNull())
        return fail(kExitStoreFailed, problem + QStringLiteral(" Nichts wurde geändert."));
    if (!store.EinstConnectOK())
        return fail(kExitStoreFailed, unreadableText(store));
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    // The command is applied over the loaded record, so settings the command does not give keep
    // their stored values.
    command.applyTo(rec);
    // This must come after applyTo, because the mode the key has to fit may be the stored one.
    if (const QString mismatch = command.serverSchluesselMismatch(rec); !mismatch.isNull())
        return fail(kExitBadArguments, mismatch + QStringLiteral(" Nichts wurde geändert."));
    // The password is set after applyTo, which leaves it untouched.
    if (password)
        rec.FtpPasswort = *password;
    store.SaveEinstellungen(rec);
    print(stdout, QStringLiteral("Einstellungen gespeichert.\n"));
    return kExitOk;
}

int run(const TProvisioningCommand& command)
{
    try {
        // Store errors thrown as TEinstellungenError become exit code 1; other exceptions are not
        // caught here.
        return command.action == TProvisioningCommand::Action::Show ? show(command.folder) : set(command);
    } catch (const TEinstellungenError& error) {
        return fail(kExitStoreFailed, QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Runs first, before the application object exists and before any password can be read.
    keepSecretsOutOfCoreDumps();
    QCoreApplication application(argc, argv);
    // The translator lives until main returns, as long as it stays installed.
    TGermanCommandLineTexts germanTexts;
    QCoreApplication::installTranslator(&germanTexts);

    // mid(1) drops the program name, as parseProvisioningArguments expects.
    const TProvisioningParse parse = parseProvisioningArguments(QCoreApplication::arguments().mid(1));
    if (!parse.command) {
        // With no arguments at all, the message is printed without the pointer to --help.
        const bool bare = QCoreApplication::arguments().size() == 1;
        return fail(kExitBadArguments,
                    bare ? parse.error : parse.error + QStringLiteral("\nHilfe: tavoren-settings --help"));
    }
    // Help and Version print and exit here; only Show and Set go on to run, which opens the store.
    switch (parse.command->action) {
    case TProvisioningCommand::Action::Help:
        print(stdout, provisioningHelp());
        return kExitOk;
    case TProvisioningCommand::Action::Version:
        print(stdout, provisioningVersion());
        return kExitOk;
    case TProvisioningCommand::Action::Show:
    case TProvisioningCommand::Action::Set:
        break;
    }
    return run(*parse.command);
}
