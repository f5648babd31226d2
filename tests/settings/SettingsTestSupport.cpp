/*
 * Helpers for the settings tests. execute runs SQL on a database file straight through the
 * SQLCipher C API and gathers result rows through collectRow, and runSql and sqlError wrap it.
 * readBytes and writeBytes move raw file contents, and the folder fixture sets German conventions
 * around each test.
 */
#include "SettingsTestSupport.h"

#include "logdata/RegionalFormat.h"

#include <QDir>
#include <QFile>

// Must be defined before the header so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// Called once per result row; appends a row and keeps SQL NULL as the text NULL. Returning 0 lets
// the query go on.
int collectRow(void* rows, int columns, char** values, char**)
{
    auto& out = *static_cast<TRows*>(rows);
    out.emplace_back();
    for (int i = 0; i < columns; ++i)
        out.back().emplace_back(values[i] ? values[i] : "NULL");
    return 0;
}

std::string execute(const QString& path, const QByteArray& key, const std::string& sql, TRows& rows)
{
    sqlite3* db = nullptr;
    std::string error;
    // sqlite3_open can hand back a handle even when it fails, so the message is read from it, and
    // the close below runs on both paths.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else {
        // An empty key leaves the file opened as plain SQLite.
        if (!key.isEmpty())
            sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), collectRow, &rows, &message) != SQLITE_OK)
            error = message ? message : "error";
        // The message is SQLite's allocation and goes back through sqlite3_free.
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return error;
}

} // namespace

TRows runSql(const QString& path, const QByteArray& key, const std::string& sql)
{
    TRows rows;
    const std::string error = execute(path, key, sql, rows);
    // A failure marks the test but still returns the rows gathered so far.
    EXPECT_EQ(error, "") << sql;
    return rows;
}

std::string sqlError(const QString& path, const QByteArray& key, const std::string& sql)
{
    TRows rows;
    return execute(path, key, sql, rows);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

bool startsWithPlainHeader(const QString& path)
{
    // The plain SQLite header is 16 bytes, its final zero byte included.
    return readBytes(path).startsWith(QByteArray("SQLite format 3\0", 16));
}

void TSettingsFolderTest::SetUp()
{
    ASSERT_TRUE(fFolder.isValid());
    TRegionalFormat::setCurrent(TRegionalFormat::german());
}

void TSettingsFolderTest::TearDown()
{
    // Give back write permission a read-only case took away, so the folder can go.
    QFile::setPermissions(fFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TRegionalFormat::setCurrent(TRegionalFormat::german());
}

void TSettingsFolderTest::writeIni(const std::string& text) const
{
    writeBytes(iniPath(), QByteArray::fromStdString(text));
}

std::string TSettingsFolderTest::iniText() const
{
    return readBytes(iniPath()).toStdString();
}
