#pragma once

#include "remote/RemoteName.h"

#include <QString>

// The local name of a server file: the name itself, except that bytes which
// were not UTF-8 on the server become "%XX", so the local file can be created.
inline QString LocalNameForServerFile(const QString& serverName)
{
    QString local;
    local.reserve(serverName.size());
    for (const QChar c : serverName) {
        const int byte = RemoteName::escapedByte(c);
        if (byte < 0)
            local += c;
        else
            local += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return local;
}
