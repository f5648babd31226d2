#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// An error of the database library; what() holds its own (English) text.
class TSqlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One connection to an SQLCipher database file, closed on every path.
class TSqlDatabase
{
public:
    enum class OpenMode
    {
        ReadOnly,
        ReadWrite,
        ReadWriteCreate
    };

    TSqlDatabase(const QString& path, OpenMode mode);
    ~TSqlDatabase();
    TSqlDatabase(const TSqlDatabase&) = delete;
    TSqlDatabase& operator=(const TSqlDatabase&) = delete;

    // Must come before the first statement; an empty key leaves the file plain.
    void setKey(const QByteArray& key);
    void exec(const char* sql);
    // Runs PRAGMA quick_check; throws unless the database answers "ok".
    void requireIntact();
    long long lastInsertRowId() const;

    sqlite3* handle() const { return fDb; }
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* fDb = nullptr;
};

// A prepared statement; parameters are numbered from 1, columns from 0.
class TSqlStatement
{
public:
    TSqlStatement(TSqlDatabase& db, const char* sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    void bind(int index, const QString& text);
    void bind(int index, const QByteArray& bytes);
    void bind(int index, long long value);
    // True while a row is available; false when the statement is done.
    bool step();

    QString text(int column) const;
    long long integer(int column) const;
    // SQLite has no Boolean type: numbers count by value, texts such as "false"
    // (the column default) or "true" by their word.
    bool boolean(int column) const;

private:
    TSqlDatabase& fDb;
    sqlite3_stmt* fStmt = nullptr;
};

// Rolls back unless commit() ran, so a failed save leaves the table as it was.
class TSqlTransaction
{
public:
    explicit TSqlTransaction(TSqlDatabase& db);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    void commit();

private:
    TSqlDatabase& fDb;
    bool fOpen = true;
};
