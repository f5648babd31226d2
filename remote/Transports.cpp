/*
 * Builds a transport from linked-in clients, without loadable modules; any kind but Ftps gives an
 * SFTP client.
 */
#include "Transports.h"

#include "FtpsClient.h"
#include "SftpClient.h"

std::unique_ptr<RemoteTransport> createTransport(TransportKind kind, const RemoteLogin& login,
                                                 const ServerErrorHandler& onServerError)
{
    if (kind == TransportKind::Ftps)
        return std::make_unique<FtpsClient>(login);
    return std::make_unique<SftpClient>(login, onServerError);
}
