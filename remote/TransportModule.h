#pragma once

#include "RemoteTransport.h"

#include <functional>
#include <memory>

// SFTP and FTPS live in loadable modules ("tavoren-sftp.so", "tavoren-ftps.so";
// logdata/LoadableModule.h), so that the board starts without mapping libssh,
// libcurl and the libraries they pull in; only the chosen transport is
// loaded, at the first connection.
enum class TransportKind
{
    Sftp,
    Ftps
};

// Gets the text of every error status an SFTP server answers with.
using ServerErrorHandler = std::function<void(const QString&)>;

// Creates a transport from the module of kind. Throws std::runtime_error,
// naming the module's file, when the module cannot be loaded.
std::unique_ptr<RemoteTransport> createTransport(TransportKind kind, const RemoteLogin& login,
                                                 const ServerErrorHandler& onServerError);
