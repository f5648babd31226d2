#include "RemoteEntry.h"

bool isUsableEntryName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Control characters would also let a name inject FTP commands.
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool isUsableFileName(const QString& name)
{
    return isUsableEntryName(name) && name != u"." && name != u"..";
}
