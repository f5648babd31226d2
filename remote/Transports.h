#pragma once

#include "RemoteTransport.h"

#include <functional>
#include <memory>

enum class TransportKind
{
    Sftp,
    Ftps
};

// Gets the text of every error status an SFTP server answers with.
using ServerErrorHandler = std::function<void(const QString&)>;

// A transport of kind, not yet connected. FTPS reports no status texts of its
// own (its errors are thrown), so it ignores onServerError.
std::unique_ptr<RemoteTransport> createTransport(TransportKind kind, const RemoteLogin& login,
                                                 const ServerErrorHandler& onServerError);

// Makes the transport a connection talks through, in the manner of
// createTransport (which an empty factory stands for). Tests pass one that
// serves a local folder.
using TransportFactory = std::function<std::unique_ptr<RemoteTransport>(
    TransportKind kind, const RemoteLogin& login, const ServerErrorHandler& onServerError)>;
