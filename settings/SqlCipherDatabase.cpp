/*
 * Wraps SQLCipher's C interface in three owners: TSqlDatabase holds the connection, TSqlStatement
 * a prepared statement on it, and TSqlTransaction an open BEGIN IMMEDIATE. Every failing library
 * call becomes a TSqlError carrying the library's own message. A statement and a transaction keep
 * a reference to their database and use its handle, so they must be destroyed before it.
 */
#include "SqlCipherDatabase.h"

#include <QFile>
#include <string>

// Must come before the header so that it declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// A locked database (the provisioning tool writing while the board reads)
// waits this long instead of failing at once or hanging.
constexpr int kBusyTimeoutMs = 3000;

int openFlags(TSqlDatabase::OpenMode mode)
{
    switch (mode) {
    case TSqlDatabase::OpenMode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case TSqlDatabase::OpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case TSqlDatabase::OpenMode::ReadWriteCreate:
        break;
    }
    // ReadWriteCreate reaches here as well and gets the create flag.
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

} // namespace

TSqlDatabase::TSqlDatabase(const QString& path, OpenMode mode)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc =
        sqlite3_open_v2(nativePath.constData(), &fDb, openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may or may not leave a handle; the text is copied before sqlite3_close
        // frees it, and closing a null handle does nothing.
        const std::string message = fDb ? sqlite3_errmsg(fDb) : sqlite3_errstr(rc);
        sqlite3_close(fDb);
        fDb = nullptr;
        throw TSqlError(message);
    }
    sqlite3_busy_timeout(fDb, kBusyTimeoutMs);
}

TSqlDatabase::~TSqlDatabase()
{
    sqlite3_close(fDb);
}

void TSqlDatabase::setKey(const QByteArray& key)
{
    // The length is passed, so the key is taken as bytes rather than as a C string.
    if (sqlite3_key(fDb, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
        fail("sqlite3_key");
}

void TSqlDatabase::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(fDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The error text is allocated by SQLite, so it is copied before sqlite3_free releases it.
        const std::string message = error ? error : sqlite3_errmsg(fDb);
        sqlite3_free(error);
        throw TSqlError(message);
    }
}

void TSqlDatabase::requireIntact()
{
    TSqlStatement check(*this, "PRAGMA quick_check");
    // quick_check answers a single "ok" row when it finds nothing; any other first row, or none,
    // means damage.
    if (!check.step() || check.text(0) != QStringLiteral("ok"))
        throw TSqlError("database disk image is malformed");
}

long long TSqlDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(fDb);
}

void TSqlDatabase::fail(const char* what) const
{
    throw TSqlError(std::string(what) + ": " + sqlite3_errmsg(fDb));
}

TSqlStatement::TSqlStatement(TSqlDatabase& db, const char* sql) : fDb(db)
{
    // Length -1 reads the SQL up to its terminating zero.
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &fStmt, nullptr) != SQLITE_OK)
        throw TSqlError(sqlite3_errmsg(db.handle()));
}

TSqlStatement::~TSqlStatement()
{
    sqlite3_finalize(fStmt);
}

void TSqlStatement::bind(int index, const QString& text)
{
    bind(index, text.toUtf8());
}

void TSqlStatement::bind(int index, const QByteArray& bytes)
{
    // A null QByteArray would bind NULL; an empty text must stay a text.
    const char* data = bytes.isNull() ? "" : bytes.constData();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary from bind(QString) may go
    // away after the call.
    if (sqlite3_bind_text(fStmt, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fDb.fail("bind");
}

void TSqlStatement::bind(int index, long long value)
{
    if (sqlite3_bind_int64(fStmt, index, value) != SQLITE_OK)
        fDb.fail("bind");
}

bool TSqlStatement::step()
{
    const int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than ROW or DONE throws with the connection's latest message.
    throw TSqlError(sqlite3_errmsg(fDb.handle()));
}

QString TSqlStatement::text(int column) const
{
    // The text is fetched before its byte count, the order SQLite needs once a value has to be
    // converted; NULL gives a null QString.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, column));
    const int size = sqlite3_column_bytes(fStmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

long long TSqlStatement::integer(int column) const
{
    return sqlite3_column_int64(fStmt, column);
}

bool TSqlStatement::boolean(int column) const
{
    switch (sqlite3_column_type(fStmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(fStmt, column) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(fStmt, column) != 0.0;
    case SQLITE_NULL:
        return false;
    default:
        break;
    }
    // Texts and blobs: " 1 " reads as true, "false" is no number and isn't "true", so it reads as
    // false, and "TRUE" reads as true.
    const QString word = text(column).trimmed();
    bool isNumber = false;
    const long long number = word.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    return word.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

TSqlTransaction::TSqlTransaction(TSqlDatabase& db) : fDb(db)
{
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so a later
    // write in the transaction can't hit a lock.
    fDb.exec("BEGIN IMMEDIATE");
}

TSqlTransaction::~TSqlTransaction()
{
    if (fOpen)
        sqlite3_exec(fDb.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqlTransaction::commit()
{
    fDb.exec("COMMIT");
    // Cleared only after COMMIT succeeds; a failed COMMIT throws and the destructor rolls back.
    fOpen = false;
}
