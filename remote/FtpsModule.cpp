#include "FtpsClient.h"
#include "TransportFactory.h"

// FTPS reports no server status texts of its own; its errors are thrown.
RemoteTransport* tavorenCreateTransport(const RemoteLogin& login, const ServerErrorHandler& /*onServerError*/)
{
    return new FtpsClient(login);
}
