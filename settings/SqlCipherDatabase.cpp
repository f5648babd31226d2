#include "SqlCipherDatabase.h"

#include "SqlCipherApi.h"
#include "logdata/LoadableModule.h"

#include <QFile>
#include <string>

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
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

// Loads the module with the first database; a missing module fails that
// database like any other error of the library.
const SqlCipherApi& sqlCipher()
{
    static const SqlCipherApi* api = [] {
        try {
            return reinterpret_cast<SqlCipherApiGetter>(
                moduleSymbol("tavoren-sqlcipher.so", kSqlCipherApiSymbol))();
        } catch (const std::runtime_error& e) {
            throw TSqlError(e.what());
        }
    }();
    return *api;
}

} // namespace

TSqlDatabase::TSqlDatabase(const QString& path, OpenMode mode)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc =
        sqlCipher().open_v2(nativePath.constData(), &fDb, openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = fDb ? sqlCipher().errmsg(fDb) : sqlCipher().errstr(rc);
        sqlCipher().close(fDb);
        fDb = nullptr;
        throw TSqlError(message);
    }
    sqlCipher().busy_timeout(fDb, kBusyTimeoutMs);
}

TSqlDatabase::~TSqlDatabase()
{
    sqlCipher().close(fDb);
}

void TSqlDatabase::setKey(const QByteArray& key)
{
    if (sqlCipher().key(fDb, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
        fail("sqlite3_key");
}

void TSqlDatabase::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlCipher().exec(fDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlCipher().errmsg(fDb);
        sqlCipher().free(error);
        throw TSqlError(message);
    }
}

void TSqlDatabase::requireIntact()
{
    TSqlStatement check(*this, "PRAGMA quick_check");
    if (!check.step() || check.text(0) != QStringLiteral("ok"))
        throw TSqlError("database disk image is malformed");
}

long long TSqlDatabase::lastInsertRowId() const
{
    return sqlCipher().last_insert_rowid(fDb);
}

void TSqlDatabase::fail(const char* what) const
{
    throw TSqlError(std::string(what) + ": " + sqlCipher().errmsg(fDb));
}

TSqlStatement::TSqlStatement(TSqlDatabase& db, const char* sql) : fDb(db)
{
    if (sqlCipher().prepare_v2(db.handle(), sql, -1, &fStmt, nullptr) != SQLITE_OK)
        throw TSqlError(sqlCipher().errmsg(db.handle()));
}

TSqlStatement::~TSqlStatement()
{
    sqlCipher().finalize(fStmt);
}

void TSqlStatement::bind(int index, const QString& text)
{
    bind(index, text.toUtf8());
}

void TSqlStatement::bind(int index, const QByteArray& bytes)
{
    // A null QByteArray would bind NULL; an empty text must stay a text.
    const char* data = bytes.isNull() ? "" : bytes.constData();
    if (sqlCipher().bind_text(fStmt, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fDb.fail("bind");
}

void TSqlStatement::bind(int index, long long value)
{
    if (sqlCipher().bind_int64(fStmt, index, value) != SQLITE_OK)
        fDb.fail("bind");
}

bool TSqlStatement::step()
{
    const int rc = sqlCipher().step(fStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw TSqlError(sqlCipher().errmsg(fDb.handle()));
}

QString TSqlStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlCipher().column_text(fStmt, column));
    const int size = sqlCipher().column_bytes(fStmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

long long TSqlStatement::integer(int column) const
{
    return sqlCipher().column_int64(fStmt, column);
}

bool TSqlStatement::boolean(int column) const
{
    switch (sqlCipher().column_type(fStmt, column)) {
    case SQLITE_INTEGER:
        return sqlCipher().column_int64(fStmt, column) != 0;
    case SQLITE_FLOAT:
        return sqlCipher().column_double(fStmt, column) != 0.0;
    case SQLITE_NULL:
        return false;
    default:
        break;
    }
    const QString word = text(column).trimmed();
    bool isNumber = false;
    const long long number = word.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    return word.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

TSqlTransaction::TSqlTransaction(TSqlDatabase& db) : fDb(db)
{
    fDb.exec("BEGIN IMMEDIATE");
}

TSqlTransaction::~TSqlTransaction()
{
    if (fOpen)
        sqlCipher().exec(fDb.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqlTransaction::commit()
{
    fDb.exec("COMMIT");
    fOpen = false;
}
