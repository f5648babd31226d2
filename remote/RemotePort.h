#pragma once

#include <QString>

// The port a configured text names, read as every number setting is
// (parseWholeNumber). Any other text gives the transport's standard port (FTPS 21,
// SFTP 22).
int portFromText(const QString& text, bool useFtps);

// Whether port can name a TCP port at all; libssh would silently wrap 65558
// round to 22.
bool isTcpPort(int port);
