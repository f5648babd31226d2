#include "EinstellungenDB.h"

#include "DatabaseEncryption.h"
#include "FileAccess.h"
#include "IniDocument.h"
#include "IniNumberFormat.h"
#include "SettingsTable.h"
#include "SqlCipherDatabase.h"
#include "logdata/RegionalFormat.h"
#include "text/WholeNumber.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

const QString kDatabaseFileName = QStringLiteral("Viewer_Einstellungen.db");
const QString kIniFileName = QStringLiteral("Tavoren.ini");
const QString kIniSection = QString::fromUtf8(SettingsTable::kIniSection);

// Built into the program: the file's encryption keeps the server password
// from being read off the disk, not from someone holding the executable.
constexpr char kDatabasePassword[] = "Qm7#pLr2!Vd9=Xk4$Bn8^Tz1&Hc6*Wf3";

constexpr char kCreateTable[] =
    R"(CREATE TABLE IF NOT EXISTS tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text,"FTPBenutzer" Text,"FTPPasswort" Text,"FTPPort" Text,"FTPVerzeichnis" Text, "UseFTPS" Boolean default false);)";

QByteArray databaseKey()
{
    return QByteArray(kDatabasePassword);
}

QString quotedIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

bool ColumnExists(TSqlDatabase& connection, const QString& table, const QString& column)
{
    const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quotedIdentifier(table) + u')').toUtf8();
    TSqlStatement query(connection, sql.constData());
    constexpr int kNameColumn = 1;
    while (query.step()) {
        if (query.text(kNameColumn) == column)
            return true;
    }
    return false;
}

void AddColumnIfMissing(TSqlDatabase& connection, const QString& table, const QString& column,
                        const QString& type)
{
    if (ColumnExists(connection, table, column))
        return;
    connection.exec(QStringLiteral("ALTER Table %1 ADD %2 %3").arg(table, column, type).toUtf8().constData());
}

// Opens ours: a missing database is created encrypted and readable by its
// owner only, a plain one is encrypted in place. Read-only, the file is opened
// as it is and nothing is created. A file under another key, or no database
// at all, throws here.
std::unique_ptr<TSqlDatabase> openSettingsDatabase(const QString& path, bool readOnly)
{
    const TDatabaseFileState state = probeDatabaseFile(path);
    if (readOnly) {
        if (state == TDatabaseFileState::Missing)
            return nullptr;
        auto connection = std::make_unique<TSqlDatabase>(path, TSqlDatabase::OpenMode::ReadOnly);
        if (state == TDatabaseFileState::Encrypted)
            connection->setKey(databaseKey());
        connection->requireIntact();
        return connection;
    }

    switch (state) {
    case TDatabaseFileState::Missing:
        // SQLite would create it with the umask's mode; an empty file is a new database to it.
        if (!createOwnerOnlyFile(path))
            throw TSqlError("cannot create " + path.toStdString());
        break;
    case TDatabaseFileState::Plain:
        encryptPlainDatabase(path, databaseKey());
        break;
    case TDatabaseFileState::Encrypted:
        break;
    }
    auto connection = std::make_unique<TSqlDatabase>(path, TSqlDatabase::OpenMode::ReadWrite);
    connection->setKey(databaseKey());
    // The first read shows whether the key fits; quick_check reads every page,
    // so damage beyond the schema shows now and not at some later save.
    connection->requireIntact();
    connection->exec(kCreateTable);
    AddColumnIfMissing(*connection, QStringLiteral("tbEinstellungen"), QStringLiteral("UseFTPS"),
                       QStringLiteral("boolean default false"));
    AddColumnIfMissing(*connection, QStringLiteral("tbEinstellungen"),
                       QString::fromUtf8(SettingsTable::kServerSchluessel.key), QStringLiteral("Text"));
    return connection;
}

std::int32_t readIniInteger(const TIniDocument& ini, const SettingsTable::TNumberSetting& setting)
{
    return parseWholeNumber(ini.value(kIniSection, QString::fromUtf8(setting.key)))
        .value_or(setting.defaultValue);
}

void setIniInteger(TIniDocument& ini, const SettingsTable::TNumberSetting& setting, std::int32_t value)
{
    ini.setValue(kIniSection, QString::fromUtf8(setting.key), formatIniInteger(value));
}

float readPanelHeight(const TIniDocument& ini)
{
    constexpr SettingsTable::TMeasureSetting height = SettingsTable::kFlugleiterHeight;
    const double stored = parseIniNumber(ini.value(kIniSection, QString::fromUtf8(height.key)),
                                         TRegionalFormat::current().decimalSeparator)
                              .value_or(height.defaultValue);
    // Compared as double, before the narrowing to float turns 1e39 into infinity.
    return static_cast<float>(std::clamp<double>(stored, height.low, height.high));
}

void setPanelHeight(TIniDocument& ini, float value)
{
    ini.setValue(kIniSection, QString::fromUtf8(SettingsTable::kFlugleiterHeight.key),
                 formatIniNumber(value, TRegionalFormat::current().decimalSeparator));
}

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

QString readIniText(const TIniDocument& ini, const SettingsTable::TTextSetting& setting)
{
    const QString value = ini.value(kIniSection, QString::fromUtf8(setting.key));
    return value.isNull() ? QString::fromUtf8(setting.defaultValue) : value.trimmed();
}

void readOperatingHours(const TIniDocument& ini, TFtpDataRec& rec)
{
    // A hand-written window the board cannot read keeps it awake: a board
    // that sleeps at the wrong time is worse than one that never sleeps.
    const QString window = ini.value(kIniSection, QString::fromUtf8(SettingsTable::kBetriebszeit.key));
    rec.Betriebszeit = TBetriebszeit::parse(window).value_or(TBetriebszeit());
    rec.BildschirmAus = readIniText(ini, SettingsTable::kBildschirmAus);
    rec.BildschirmAn = readIniText(ini, SettingsTable::kBildschirmAn);
}

void writeOperatingHours(TIniDocument& ini, const TFtpDataRec& rec)
{
    ini.setValue(kIniSection, QString::fromUtf8(SettingsTable::kBetriebszeit.key),
                 rec.Betriebszeit.toString());
    ini.setValue(kIniSection, QString::fromUtf8(SettingsTable::kBildschirmAus.key), rec.BildschirmAus);
    ini.setValue(kIniSection, QString::fromUtf8(SettingsTable::kBildschirmAn.key), rec.BildschirmAn);
}

void readIniFields(const QString& iniPath, TFtpDataRec& rec)
{
    const TIniDocument ini = TIniDocument::readOrEmpty(iniPath);
    rec.FtpIntervall = readIniInteger(ini, SettingsTable::kFtpIntervall);
    rec.ScrollIntervall = readIniInteger(ini, SettingsTable::kScrollIntervall);
    rec.PixelStep = readIniInteger(ini, SettingsTable::kPixelStep);
    rec.pFlugleiterHeight = readPanelHeight(ini);
    rec.Kiosk = readIniInteger(ini, SettingsTable::kKiosk) == 1;
    readOperatingHours(ini, rec);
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

    void readDatabaseFields(TFtpDataRec& FtpData);
    void writeDatabaseFields(const TFtpDataRec& FtpData);
    void writeServerSchluessel(const QString& key);
    // The row of ID 1, inserted when there is none; inside a transaction.
    long long settingsRow();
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
        fEinstConnection = openSettingsDatabase(databasePath, fReadOnly);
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

void TViewerDBManager::Private::readDatabaseFields(TFtpDataRec& FtpData)
{
    if (!fEinstConnection)
        return;
    // Read-only, nothing added a missing table or column: they read as not
    // set. Otherwise the store made sure of them, and their loss is an error.
    const QString table = QStringLiteral("tbEinstellungen");
    if (fReadOnly && !ColumnExists(*fEinstConnection, table, QStringLiteral("FTPServer")))
        return;
    const auto columnOr = [&](const char* column, const char* missing) {
        return !fReadOnly || ColumnExists(*fEinstConnection, table, QString::fromUtf8(column))
                   ? QStringLiteral("\"%1\"").arg(QString::fromUtf8(column))
                   : QString::fromUtf8(missing);
    };
    const QByteArray sql =
        (QStringLiteral(
             R"(SELECT "FTPServer", "FTPBenutzer", "FTPPasswort", "FTPPort", "FTPVerzeichnis", )") +
         columnOr("UseFTPS", "0") + QStringLiteral(", ") +
         columnOr(SettingsTable::kServerSchluessel.key, "''") +
         QStringLiteral(R"( FROM tbEinstellungen WHERE "ID" = 1 ORDER BY rowid LIMIT 1)"))
            .toUtf8();
    TSqlStatement row(*fEinstConnection, sql.constData());
    if (!row.step())
        return;
    // NULL reads as empty text or false, not as the defaults of Init.
    FtpData.FtpUrl = row.text(0);
    FtpData.FtpBenutzername = row.text(1);
    FtpData.FtpPasswort = row.text(2);
    FtpData.FtpPort = row.text(3);
    FtpData.FtpVerzeichnis = row.text(4);
    FtpData.UseFTPS = row.boolean(5);
    FtpData.ServerSchluessel = row.text(6);
}

long long TViewerDBManager::Private::settingsRow()
{
    TSqlStatement find(*fEinstConnection,
                       R"(SELECT rowid FROM tbEinstellungen WHERE "ID" = 1 ORDER BY rowid LIMIT 1)");
    if (find.step())
        return find.integer(0);
    fEinstConnection->exec(R"(INSERT INTO tbEinstellungen ("ID") VALUES (1))");
    return fEinstConnection->lastInsertRowId();
}

void TViewerDBManager::Private::writeServerSchluessel(const QString& key)
{
    TSqlTransaction transaction(*fEinstConnection);
    const long long rowId = settingsRow();
    TSqlStatement update(*fEinstConnection,
                         R"(UPDATE tbEinstellungen SET "ServerSchluessel" = ?1 WHERE rowid = ?2)");
    update.bind(1, key);
    update.bind(2, rowId);
    update.step();
    transaction.commit();
}

void TViewerDBManager::Private::writeDatabaseFields(const TFtpDataRec& FtpData)
{
    TSqlTransaction transaction(*fEinstConnection);
    const long long rowId = settingsRow();
    TSqlStatement update(
        *fEinstConnection,
        R"(UPDATE tbEinstellungen SET "FTPServer" = ?1, "FTPBenutzer" = ?2, "FTPPasswort" = ?3,)"
        R"( "FTPPort" = ?4, "FTPVerzeichnis" = ?5, "UseFTPS" = ?6, "ServerSchluessel" = ?8 WHERE rowid = ?7)");
    update.bind(1, FtpData.FtpUrl);
    update.bind(2, FtpData.FtpBenutzername);
    update.bind(3, FtpData.FtpPasswort);
    update.bind(4, FtpData.FtpPort);
    update.bind(5, FtpData.FtpVerzeichnis);
    update.bind(6, FtpData.UseFTPS ? 1LL : 0LL);
    update.bind(7, rowId);
    update.bind(8, FtpData.ServerSchluessel);
    update.step();
    transaction.commit();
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
            [&] { d->readDatabaseFields(loaded); });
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
            [&] { d->writeDatabaseFields(FtpData); });
    }

    TIniDocument ini = TIniDocument::readForUpdate(d->iniPath);
    setIniInteger(ini, SettingsTable::kFtpIntervall, FtpData.FtpIntervall);
    setIniInteger(ini, SettingsTable::kScrollIntervall, FtpData.ScrollIntervall);
    setIniInteger(ini, SettingsTable::kPixelStep, FtpData.PixelStep);
    setIniInteger(ini, SettingsTable::kKiosk, FtpData.Kiosk ? 1 : 0);
    setPanelHeight(ini, FtpData.pFlugleiterHeight);
    writeOperatingHours(ini, FtpData);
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
    setPanelHeight(ini, value);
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
        [&] { d->writeServerSchluessel(key); });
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
