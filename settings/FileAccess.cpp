/*
 * POSIX checks and owner-only file creation for the settings files, plus the German texts used
 * when one may not be written. isWritable and isSymLink only inspect a path; createOwnerOnlyFile
 * creates one; the text helpers put a path into a message.
 */
#include "FileAccess.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isWritable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    // A path that cannot be stat'ed, missing or behind an unsearchable folder, counts as not
    // writable.
    if (::stat(native.constData(), &status) != 0)
        return false;
    // access() alone says yes to root even for a file with mode 0444; the write-bit test keeps
    // such a file read-only for root too.
    const bool hasWriteBit = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return hasWriteBit && ::access(native.constData(), W_OK) == 0;
}

bool createOwnerOnlyFile(const QString& path)
{
    // O_EXCL: the mode applies from the first moment, never to a file someone else created.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString noWritePermissionText(const QString& path)
{
    return QStringLiteral("Keine Schreibrechte für „%1“.").arg(path);
}

bool isSymLink(const QString& path)
{
    struct stat status
    {
    };
    // lstat looks at the link itself rather than its target, so a link that leads nowhere still
    // counts.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QString symLinkNotWrittenText(const QString& path)
{
    return QStringLiteral("„%1“ ist ein symbolischer Verweis; Tavoren schreibt nicht durch ihn hindurch. "
                          "Ersetzen Sie ihn durch die Datei selbst.")
        .arg(path);
}
