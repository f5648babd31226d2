#pragma once

#include <QString>

// Sets a local file's last-write time to a remote time (UTC seconds), held
// like the FAT format does: whole local time rounded down to even seconds.
// Returns an error text, empty on success.
QString setLocalFileTime(const QString& path, qint64 modifiedUtcSecs);
