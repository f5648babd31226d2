#include "DatabaseEncryption.h"

#include "FileAccess.h"
#include "SqlCipherDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kPlainHeader[] = "SQLite format 3"; // 15 characters and the terminating NUL: 16 bytes
constexpr qint64 kPlainHeaderSize = sizeof(kPlainHeader);

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(nativePath(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw TSqlError("cannot open " + path.toStdString() + " to sync it");
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw TSqlError("cannot sync " + path.toStdString());
}

void removeTempFiles(const QString& tempPath)
{
    for (const QString& file : {tempPath, tempPath + QStringLiteral("-journal")}) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw TSqlError("cannot remove the leftover file " + file.toStdString());
    }
}

void exportEncryptedCopy(const QString& path, const QString& tempPath, const QByteArray& key)
{
    // The attached copy inherits the open flags, and it must be created.
    TSqlDatabase plain(path, TSqlDatabase::OpenMode::ReadWriteCreate);
    plain.requireIntact();

    // Statements are finished in their own scopes: an unfinished one keeps a
    // read lock that makes the DETACH below fail.
    long long userVersion = 0;
    {
        TSqlStatement query(plain, "PRAGMA user_version");
        if (query.step())
            userVersion = query.integer(0);
    }
    {
        TSqlStatement attach(plain, "ATTACH DATABASE ?1 AS encrypted KEY ?2");
        attach.bind(1, nativePath(tempPath));
        attach.bind(2, key);
        attach.step();
    }
    plain.exec("SELECT sqlcipher_export('encrypted')");
    // sqlcipher_export does not copy the user version.
    plain.exec(("PRAGMA encrypted.user_version = " + std::to_string(userVersion)).c_str());
    plain.exec("DETACH DATABASE encrypted");
}

void verifyEncryptedCopy(const QString& tempPath, const QByteArray& key)
{
    TSqlDatabase copy(tempPath, TSqlDatabase::OpenMode::ReadOnly);
    copy.setKey(key);
    copy.requireIntact();
}

} // namespace

TDatabaseFileState probeDatabaseFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return TDatabaseFileState::Missing;
    if (!info.isFile())
        throw TSqlError(path.toStdString() + " is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TSqlError(path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray head = file.read(kPlainHeaderSize);
    if (head.isEmpty() && file.atEnd())
        return TDatabaseFileState::Plain; // SQLite takes an empty file for an empty database
    if (head == QByteArray(kPlainHeader, kPlainHeaderSize))
        return TDatabaseFileState::Plain;
    return TDatabaseFileState::Encrypted;
}

QString encryptionTempPath(const QString& path)
{
    return path + QStringLiteral(".encrypting");
}

void encryptPlainDatabase(const QString& path, const QByteArray& key)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (isSymLink(path))
        throw TSqlError("the database file is a symbolic link");
    if (!isWritable(path) || !isWritable(folder))
        throw TSqlError("the database file or its folder is read-only");

    const QString tempPath = encryptionTempPath(path);
    // A leftover copy can only come from an interrupted run: the rename below
    // would have consumed a complete one.
    removeTempFiles(tempPath);
    // Until the rename has consumed the copy, a failure leaves no half-written copy behind.
    auto dropCopy = qScopeGuard([&tempPath] {
        QFile::remove(tempPath);
        QFile::remove(tempPath + QStringLiteral("-journal"));
    });
    exportEncryptedCopy(path, tempPath, key);
    verifyEncryptedCopy(tempPath, key);
    syncPath(tempPath, O_RDONLY);
    QFile::setPermissions(tempPath, QFile::permissions(path));
    if (std::rename(nativePath(tempPath).constData(), nativePath(path).constData()) != 0)
        throw TSqlError("cannot replace " + path.toStdString() + " by its encrypted copy");
    dropCopy.dismiss();
    // The rename is durable only once the folder is synced; the encrypted file
    // is in place either way, so a failing folder sync is no error.
    try {
        syncPath(folder, O_RDONLY | O_DIRECTORY);
    } catch (const TSqlError&) {
    }
}
