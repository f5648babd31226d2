#pragma once

#include <QString>

// Whether path may be written. Root may write anywhere; a file or folder
// without any write permission bit is still treated as read-only, since its
// owner marked it so on purpose. False when path does not exist.
bool isWritable(const QString& path);

// Creates path as an empty file readable and writable by its owner only.
// False when it exists already or cannot be created.
bool createOwnerOnlyFile(const QString& path);

// The text for a file or folder that may not be written.
QString noWritePermissionText(const QString& path);

// Whether path itself is a symbolic link (also one that leads nowhere).
bool isSymLink(const QString& path);

// The text for a settings file that is a symbolic link: it is read, but never
// written or chmodded through, so that a link cannot turn a save into a write
// to some other file of the user's.
QString symLinkNotWrittenText(const QString& path);
