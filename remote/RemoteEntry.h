#pragma once

#include <QString>
#include <optional>

// One entry of a remote directory as a transport reports it.
struct RemoteEntry
{
    enum class Kind
    {
        File,
        Directory,
        Other
    };
    Kind kind = Kind::Other;
    QString name;
    std::optional<qint64> modifiedUtcSecs;
    std::optional<qint64> size; // bytes, when the listing tells
};

// Names the manager may hand on: the board builds local paths from them, so
// a name that could reach another folder ("a/b", "..\\x") or is empty is
// refused. "." and ".." pass; they only ever name directories here.
bool isUsableEntryName(const QString& name);

// Names of files the board may store locally: usable entry names except "."
// and "..", which would name the working folder or its parent.
bool isUsableFileName(const QString& name);
