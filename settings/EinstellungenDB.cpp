#include "EinstellungenDB.h"

#include "DatabaseEncryption.h"
#include "FileAccess.h"
#include "IniDocument.h"
#include "SettingCodec.h"
#include "SettingsDatabase.h"
#include "SqlCipherDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDatabaseFileName = QStringLiteral("Viewer_Einstellungen.db");
const QString kIniFileName = QStringLiteral("Tavoren.ini");
const QString kIniSection = QString::fromUtf8(SettingsTable::kIniSection);

constexpr SettingsTable::TStorage kIni = SettingsTable::TStorage::Ini;

// Turns the library's error into the store's: a German message, then the
// library's own text.
template <typename Action> void reportingDatabaseErrors(const QString& message, Action action)
{
    try {
        action();
    } catch (const TSqlError& error) {
        throw TEinstellungenError((message + QString::fromUtf8(error.what())).toStdString());
    }
}

void readIniFields(const QString& iniPath, TFtpDataRec& rec)
{
    const TIniDocument ini = TIniDocument::readOrEmpty(iniPath);
    SettingFields::forEachFieldIn<kIni>([&](const auto& field) {
        SettingFields::readInto(rec, field, ini.value(kIniSection, SettingFields::keyOf(field)));
    });
}

template <typename Field> void writeIniField(TIniDocument& ini, const Field& field, const auto& value)
{
    ini.setValue(kIniSection, SettingFields::keyOf(field), SettingFields::format(field, value));
}

} // namespace

struct TViewerDBManager::Private
{
    QString databasePath;
    QString iniPath;
    // Missing when construction failed.
    QString folderPath;
    // Missing when construction failed, or read-only with no database yet.
    std::unique_ptr<TSqlDatabase> fEinstConnection;
    bool fEinstConnectOK = false;
    bool fDatabaseUnreadable = false;
    QString fOpenError;
    bool fReadOnly = false;

    explicit Private(const QString& workingFolder)
    {
        const QDir folder(QFileInfo(workingFolder).absoluteFilePath());
        folderPath = folder.path();
        databasePath = folder.filePath(kDatabaseFileName);
        iniPath = folder.filePath(kIniFileName);
    }

    void open(bool readOnly);
    QString writeProblem() const;
};

void TViewerDBManager::Private::open(bool readOnly)
{
    fReadOnly = readOnly;
    const QFileInfo file(databasePath);
    const bool exists = file.exists() || file.isSymLink();
    // A database that may not be written is read as it is: the board still
    // shows its settings, and a save names the missing permission. So is one
    // behind a symbolic link: SQLite would write through it.
    if (!readOnly &&
        (!isWritable(folderPath) || (exists && !isWritable(databasePath)) || isSymLink(databasePath)))
        fReadOnly = true;
    try {
        // A plain file cannot be encrypted without write permission; it is not read as it is.
        if (fReadOnly && !readOnly && probeDatabaseFile(databasePath) == TDatabaseFileState::Plain)
            return;
        fEinstConnection = SettingsDatabase::open(databasePath, fReadOnly);
        // Read-only, a missing database is no failure: nothing is stored yet.
        fEinstConnectOK = fEinstConnection != nullptr || readOnly;
    } catch (const std::exception& error) {
        fEinstConnection.reset();
        fEinstConnectOK = false;
        fDatabaseUnreadable = exists;
        fOpenError = QString::fromUtf8(error.what());
    }
}

QString TViewerDBManager::Private::writeProblem() const
{
    for (const QString& file : {databasePath, iniPath}) {
        if (isSymLink(file))
            return symLinkNotWrittenText(file);
    }
    if (!isWritable(folderPath))
        return noWritePermissionText(folderPath);
    for (const QString& file : {databasePath, iniPath}) {
        if (QFileInfo::exists(file) && !isWritable(file))
            return noWritePermissionText(file);
    }
    return QString();
}

TViewerDBManager::TViewerDBManager() : TViewerDBManager(QDir::currentPath())
{}

TViewerDBManager::TViewerDBManager(const QString& workingFolder, Access access)
    : d(std::make_unique<Private>(workingFolder))
{
    // Never fails towards the caller: EinstConnectOK() tells whether the
    // database is usable.
    d->open(access == Access::ReadOnly);
}

TViewerDBManager::~TViewerDBManager() = default;

void TViewerDBManager::LoadEinstellungen(TFtpDataRec& FtpData)
{
    TFtpDataRec loaded;
    loaded.Init();
    if (d->fEinstConnectOK) {
        reportingDatabaseErrors(
            QStringLiteral(
                "Die Verbindungsdaten konnten nicht aus der Einstellungsdatenbank gelesen werden: "),
            [&] {
                if (d->fEinstConnection)
                    SettingsDatabase::read(*d->fEinstConnection, d->fReadOnly, loaded);
            });
    }

    readIniFields(d->iniPath, loaded);
    FtpData = loaded;
}

void TViewerDBManager::LoadIniEinstellungen(const QString& workingFolder, TFtpDataRec& FtpData)
{
    readIniFields(QDir(QFileInfo(workingFolder).absoluteFilePath()).filePath(kIniFileName), FtpData);
}

void TViewerDBManager::SaveEinstellungen(TFtpDataRec FtpData)
{
    if (const QString problem = writeProblem(); !problem.isNull())
        throw TEinstellungenError(
            (problem + QStringLiteral(" Die Einstellungen wurden nicht gespeichert.")).toStdString());
    // The database first: when it fails, the INI file stays as it was.
    if (d->fEinstConnectOK) {
        reportingDatabaseErrors(
            QStringLiteral(
                "Die Verbindungsdaten konnten nicht in der Einstellungsdatenbank gespeichert werden: "),
            [&] { SettingsDatabase::write(*d->fEinstConnection, FtpData); });
    }

    TIniDocument ini = TIniDocument::readForUpdate(d->iniPath);
    SettingFields::forEachFieldIn<kIni>(
        [&](const auto& field) { writeIniField(ini, field, FtpData.*field.member); });
    ini.write(d->iniPath);

    // Without a database the timing is kept, but the caller must learn that
    // the connection data were not.
    if (!d->fEinstConnectOK) {
        throw TEinstellungenError(QStringLiteral("Die Verbindungsdaten konnten nicht gespeichert werden: die "
                                                 "Einstellungsdatenbank ist nicht verfügbar.")
                                      .toStdString());
    }
}

void TViewerDBManager::SavePanelHeight(float value)
{
    if (const QString problem = writeProblem(); !problem.isNull())
        throw TEinstellungenError(
            (problem + QStringLiteral(" Die Höhe der Flugleiterliste wurde nicht gespeichert."))
                .toStdString());
    TIniDocument ini = TIniDocument::readForUpdate(d->iniPath);
    writeIniField(ini, SettingFields::kFlugleiterHeightField, value);
    ini.write(d->iniPath);
}

void TViewerDBManager::SaveServerSchluessel(const QString& key)
{
    if (const QString problem = writeProblem(); !problem.isNull())
        throw TEinstellungenError(
            (problem + QStringLiteral(" Der Schlüssel des Servers wurde nicht gespeichert.")).toStdString());
    if (!d->fEinstConnectOK)
        throw TEinstellungenError(QStringLiteral("Der Schlüssel des Servers wurde nicht gespeichert: die "
                                                 "Einstellungsdatenbank ist nicht verfügbar.")
                                      .toStdString());
    reportingDatabaseErrors(
        QStringLiteral(
            "Der Schlüssel des Servers konnte nicht in der Einstellungsdatenbank gespeichert werden: "),
        [&] { SettingsDatabase::writeServerSchluessel(*d->fEinstConnection, key); });
}

bool TViewerDBManager::EinstConnectOK() const
{
    return d->fEinstConnectOK;
}

bool TViewerDBManager::databaseUnreadable() const
{
    return d->fDatabaseUnreadable;
}

QString TViewerDBManager::openError() const
{
    return d->fOpenError;
}

QString TViewerDBManager::writeProblem() const
{
    if (d->fReadOnly) {
        const QString problem = d->writeProblem();
        // Opened read-only on request, with every file writable: saving would still change nothing.
        return problem.isNull() ? noWritePermissionText(d->databasePath) : problem;
    }
    return d->writeProblem();
}

QString TViewerDBManager::databasePath() const
{
    return d->databasePath;
}

QString TViewerDBManager::iniPath() const
{
    return d->iniPath;
}
