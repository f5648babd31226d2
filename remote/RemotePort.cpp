#include "RemotePort.h"

int portFromText(const QString& text, bool useFtps)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (ok)
        return port;
    return useFtps ? 21 : 22;
}

bool isTcpPort(int port)
{
    return port >= 1 && port <= 65535;
}
