/*
 * Joins relative names onto a directory and normalises the result. resolve drops "." and "//" and
 * applies ".." without climbing above the root.
 */
#include "RemotePath.h"

#include <QStringList>

namespace RemotePath {

QString withTrailingSeparator(const QString& dir)
{
    if (dir.isEmpty())
        return QStringLiteral("/");
    if (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        return dir;
    return dir + u'/';
}

QString resolve(const QString& dir, const QString& name)
{
    // For example, dir "/a/b" and name "../c" give "/a/c". An absolute name ignores dir, and "/.."
    // stays "/".
    const QString joined = name.startsWith(u'/') ? name : withTrailingSeparator(dir) + name;
    QStringList parts;
    for (const QString& part : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return u'/' + parts.join(u'/');
}

QString parent(const QString& path)
{
    return resolve(path, QStringLiteral(".."));
}

QString lastPart(const QString& text)
{
    return text.section(u'/', -1);
}

} // namespace RemotePath
