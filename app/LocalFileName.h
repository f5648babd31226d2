#pragma once

#include <QString>

// Whether a file name sent by the server may be used as a local name: one that
// could lead outside the working folder ("..", separators) never is.
inline bool IsPlainServerFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}
