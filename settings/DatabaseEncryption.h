#pragma once

#include <QByteArray>
#include <QString>

// What the first bytes of a settings database file say about it.
enum class TDatabaseFileState
{
    Missing,   // no file yet: a new database is created encrypted
    Plain,     // an unencrypted SQLite file (or an empty one)
    Encrypted, // anything else: ours, under another key, or no database at all
};

// Throws TSqlError when the path is a directory or cannot be read.
TDatabaseFileState probeDatabaseFile(const QString& path);

// Encrypts a plain database under key, keeping its content. The encrypted copy
// is built beside the original and replaces it by an atomic rename only once it
// is complete and synced, so an interruption leaves either the old plain file
// or the new encrypted one. Throws TSqlError, leaving the original untouched,
// when the file or its folder is read-only or the copy fails.
void encryptPlainDatabase(const QString& path, const QByteArray& key);

// The temporary file encryptPlainDatabase() builds its copy in.
QString encryptionTempPath(const QString& path);
