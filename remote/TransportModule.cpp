/*
 * Loads the chosen transport's module and calls its exported factory, taking ownership of the new
 * transport.
 */
#include "TransportModule.h"

#include "TransportFactory.h"
#include "logdata/LoadableModule.h"

std::unique_ptr<RemoteTransport> createTransport(TransportKind kind, const RemoteLogin& login,
                                                 const ServerErrorHandler& onServerError)
{
    // Any kind other than Sftp loads the FTPS module; the factory pointer is cast to the type of
    // the exported function.
    const auto factory = reinterpret_cast<TransportFactory>(moduleSymbol(
        kind == TransportKind::Sftp ? "tavoren-sftp.so" : "tavoren-ftps.so", kTransportFactorySymbol));
    return std::unique_ptr<RemoteTransport>(factory(login, onServerError));
}
