#pragma once

#include <QString>

namespace RemotePath {

// dir with a trailing "/" (kept when it ends with "/" or "\"); "" gives "/".
QString withTrailingSeparator(const QString& dir);
// Absolute form of name seen from dir, with "." and ".." resolved and no
// trailing "/" (except the root itself).
QString resolve(const QString& dir, const QString& name);
// The parent of an absolute normalised path; the root is its own parent.
QString parent(const QString& path);
// The last part after "/" ("" when text ends with "/").
QString lastPart(const QString& text);

} // namespace RemotePath
