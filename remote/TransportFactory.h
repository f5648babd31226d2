#pragma once

#include "TransportModule.h"

// The one symbol a transport module exports. Program and modules are built
// together from the same sources, so C++ types and exceptions may cross.
inline constexpr char kTransportFactorySymbol[] = "tavorenCreateTransport";
using TransportFactory = RemoteTransport* (*)(const RemoteLogin& login,
                                              const ServerErrorHandler& onServerError);

#define TAVOREN_TRANSPORT_FACTORY                                                                            \
    extern "C" __attribute__((visibility("default"))) RemoteTransport* tavorenCreateTransport(               \
        const RemoteLogin& login, [[maybe_unused]] const ServerErrorHandler& onServerError)
