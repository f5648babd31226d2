/*
 * A text that parseWholeNumber rejects gives 21 for FTPS and 22 otherwise.
 */
#include "RemotePort.h"

#include "text/WholeNumber.h"

int portFromText(const QString& text, bool useFtps)
{
    return parseWholeNumber(text).value_or(useFtps ? 21 : 22);
}

bool isTcpPort(int port)
{
    return port >= 1 && port <= 65535;
}
