/*
 * Module entry point: returns a new, unconnected SftpClient that the caller owns.
 */
#include "SftpClient.h"
#include "TransportFactory.h"

RemoteTransport* tavorenCreateTransport(const RemoteLogin& login, const ServerErrorHandler& onServerError)
{
    return new SftpClient(login, onServerError);
}
