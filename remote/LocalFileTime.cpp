/*
 * Converts remote UTC seconds to local wall time, drops odd seconds and writes that as the file's
 * modification time, returning Qt's error text on failure.
 */
#include "LocalFileTime.h"

#include <QDateTime>
#include <QFile>

QString setLocalFileTime(const QString& path, qint64 modifiedUtcSecs)
{
    QDateTime local = QDateTime::fromSecsSinceEpoch(modifiedUtcSecs).toLocalTime();
    const QTime time = local.time();
    // For example, 14:03:07 becomes 14:03:06, while 14:03:06 stays as it is.
    local.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(local, QFileDevice::FileModificationTime))
        return file.errorString();
    return {};
}
