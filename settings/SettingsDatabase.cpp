/*
 * Opens the encrypted settings database and keeps the single settings row of table
 * tbEinstellungen. open() sorts the file into missing, plain or encrypted, creates or encrypts it
 * as needed, sets the key and runs quick_check, then creates the table and adds any missing
 * database column. read(), write() and writeServerSchluessel() all go through
 * forEachFieldIn<kDatabase>, so the SELECT's column positions and the UPDATE's parameter numbers
 * follow one visit order. Writes find or insert the row of ID 1 and then update it by rowid inside
 * one BEGIN IMMEDIATE transaction.
 */
#include "SettingsDatabase.h"

#include "DatabaseEncryption.h"
#include "FileAccess.h"
#include "SettingFields.h"
#include "SqlCipherDatabase.h"

#include <QStringList>

namespace {

using namespace SettingFields;

// Picks the settings kept in the database out of the shared settings table for forEachFieldIn.
constexpr SettingsTable::TStorage kDatabase = SettingsTable::TStorage::Database;

// Built into the program: the file's encryption keeps the server password
// from being read off the disk, not from someone holding the executable.
constexpr char kDatabasePassword[] = "Qm7#pLr2!Vd9=Xk4$Bn8^Tz1&Hc6*Wf3";

const QString kTable = QStringLiteral("tbEinstellungen");

// The schema as the first version wrote it; later columns are added when missing.
constexpr char kCreateTable[] =
    R"(CREATE TABLE IF NOT EXISTS tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text,"FTPBenutzer" Text,"FTPPasswort" Text,"FTPPort" Text,"FTPVerzeichnis" Text, "UseFTPS" Boolean default false);)";

QByteArray databaseKey()
{
    return QByteArray(kDatabasePassword);
}

// Doubles embedded double quotes and wraps the name, so a"b becomes "a""b" and can't end the
// identifier early.
QString quotedIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

template <typename Field> QString columnOf(const Field& field)
{
    // The column name is the setting's own key, so the key and the column can't drift apart.
    return QString::fromUtf8(field.setting->key);
}

bool ColumnExists(TSqlDatabase& connection, const QString& table, const QString& column)
{
    // table_info gives one row per column with the name in column 1, and no rows for a table that
    // doesn't exist, so a missing table reads as a missing column.
    const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quotedIdentifier(table) + u')').toUtf8();
    TSqlStatement query(connection, sql.constData());
    constexpr int kNameColumn = 1;
    while (query.step()) {
        if (query.text(kNameColumn) == column)
            return true;
    }
    return false;
}

// SQLite has no Boolean type; the column default keeps the first version's word.
QString columnType(const TSwitchField&)
{
    // Stored switches are written as 1 or 0 by bindColumn; the default word is read back by
    // TSqlStatement::boolean.
    return QStringLiteral("boolean default false");
}

template <typename Field> QString columnType(const Field&)
{
    // Every other setting, the port included, is a text column.
    return QStringLiteral("Text");
}

void addMissingColumns(TSqlDatabase& connection)
{
    // Only missing columns are added; existing ones keep their type and data, and rows already
    // present get the new column's default, or NULL for Text.
    forEachFieldIn<kDatabase>([&](const auto& field) {
        const QString column = columnOf(field);
        if (ColumnExists(connection, kTable, column))
            return;
        connection.exec(QStringLiteral("ALTER Table %1 ADD %2 %3")
                            .arg(kTable, column, columnType(field))
                            .toUtf8()
                            .constData());
    });
}

// Texts exactly as stored: a blank may be part of a password.
template <typename Field>
void readColumn(const TSqlStatement& row, int column, const Field& field, TFtpDataRec& rec)
{
    rec.*field.member = row.text(column);
}

void readColumn(const TSqlStatement& row, int column, const TSwitchField& field, TFtpDataRec& rec)
{
    // NULL, 0, 0.0 and the word "false" all read as false; see TSqlStatement::boolean.
    rec.*field.member = row.boolean(column);
}

template <typename Field>
void bindColumn(TSqlStatement& update, int index, const Field& field, const TFtpDataRec& rec)
{
    // Overload resolution picks TSqlStatement::bind by the member's type.
    update.bind(index, rec.*field.member);
}

void bindColumn(TSqlStatement& update, int index, const TSwitchField& field, const TFtpDataRec& rec)
{
    // A switch is stored as integer 1 or 0, which boolean() reads back by its value.
    update.bind(index, rec.*field.member ? 1LL : 0LL);
}

// The row of ID 1, inserted when there is none; inside a transaction.
long long settingsRow(TSqlDatabase& db)
{
    // If several rows carry ID 1, the one with the lowest rowid is used, the same one read()
    // picks.
    TSqlStatement find(db, R"(SELECT rowid FROM tbEinstellungen WHERE "ID" = 1 ORDER BY rowid LIMIT 1)");
    if (find.step())
        return find.integer(0);
    // The other columns take their defaults here and are filled by the caller's UPDATE in the same
    // transaction, so no half-written row is committed.
    db.exec(R"(INSERT INTO tbEinstellungen ("ID") VALUES (1))");
    return db.lastInsertRowId();
}

} // namespace

std::unique_ptr<TSqlDatabase> SettingsDatabase::open(const QString& path, bool readOnly)
{
    const TDatabaseFileState state = probeDatabaseFile(path);
    // Read-only opens never create, encrypt or migrate; a plain file is read without a key.
    if (readOnly) {
        if (state == TDatabaseFileState::Missing)
            return nullptr;
        auto connection = std::make_unique<TSqlDatabase>(path, TSqlDatabase::OpenMode::ReadOnly);
        if (state == TDatabaseFileState::Encrypted)
            connection->setKey(databaseKey());
        // A wrong key or a damaged file throws here, before any settings are read.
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
        // Encrypted in place before the connection opens, so the connection below only ever meets
        // an encrypted file.
        encryptPlainDatabase(path, databaseKey());
        break;
    case TDatabaseFileState::Encrypted:
        break;
    }
    // ReadWrite without create: by now the file exists, either made above or already there.
    auto connection = std::make_unique<TSqlDatabase>(path, TSqlDatabase::OpenMode::ReadWrite);
    // Must come before the first statement, which requireIntact runs.
    connection->setKey(databaseKey());
    // The first read shows whether the key fits; quick_check reads every page,
    // so damage beyond the schema shows now and not at some later save.
    connection->requireIntact();
    // A no-op when the table exists; addMissingColumns then adds the later columns.
    connection->exec(kCreateTable);
    addMissingColumns(*connection);
    return connection;
}

void SettingsDatabase::read(TSqlDatabase& db, bool readOnly, TFtpDataRec& rec)
{
    // A missing table also shows up here, since table_info then gives no rows.
    if (readOnly && !ColumnExists(db, kTable, columnOf(kServerField)))
        return;
    QStringList columns;
    forEachFieldIn<kDatabase>([&](const auto& field) {
        const QString column = columnOf(field);
        // A missing column is selected as NULL so that every later column keeps its position; it
        // then reads as empty text or false.
        columns << (!readOnly || ColumnExists(db, kTable, column) ? quotedIdentifier(column)
                                                                  : QStringLiteral("NULL"));
    });
    const QByteArray sql = (QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                            QStringLiteral(R"( FROM tbEinstellungen WHERE "ID" = 1 ORDER BY rowid LIMIT 1)"))
                               .toUtf8();
    TSqlStatement row(db, sql.constData());
    // No row of ID 1: rec keeps the values it came with.
    if (!row.step())
        return;
    int column = 0;
    // The counter follows the order in which the columns were listed above.
    forEachFieldIn<kDatabase>([&](const auto& field) { readColumn(row, column++, field, rec); });
}

void SettingsDatabase::write(TSqlDatabase& db, const TFtpDataRec& rec)
{
    TSqlTransaction transaction(db);
    const long long rowId = settingsRow(db);
    QStringList assignments;
    forEachFieldIn<kDatabase>([&](const auto& field) {
        // The size is taken before the append, so the first field gets ?1; with seven fields the
        // last is ?7 and the rowid below takes ?8.
        assignments
            << QStringLiteral("%1 = ?%2").arg(quotedIdentifier(columnOf(field))).arg(assignments.size() + 1);
    });
    const QByteArray sql =
        (QStringLiteral("UPDATE tbEinstellungen SET ") + assignments.join(QStringLiteral(", ")) +
         QStringLiteral(" WHERE rowid = ?%1").arg(assignments.size() + 1))
            .toUtf8();
    TSqlStatement update(db, sql.constData());
    int index = 0;
    // Pre-increment makes the first bound index 1, matching ?1.
    forEachFieldIn<kDatabase>([&](const auto& field) { bindColumn(update, ++index, field, rec); });
    update.bind(index + 1, rowId);
    // An error throws out of step(), and the transaction's destructor then rolls back the inserted
    // row as well.
    update.step();
    transaction.commit();
}

void SettingsDatabase::writeServerSchluessel(TSqlDatabase& db, const QString& key)
{
    TSqlTransaction transaction(db);
    const long long rowId = settingsRow(db);
    const QByteArray sql = QStringLiteral("UPDATE tbEinstellungen SET %1 = ?1 WHERE rowid = ?2")
                               .arg(quotedIdentifier(columnOf(kServerSchluesselField)))
                               .toUtf8();
    TSqlStatement update(db, sql.constData());
    update.bind(1, key);
    update.bind(2, rowId);
    update.step();
    transaction.commit();
}
