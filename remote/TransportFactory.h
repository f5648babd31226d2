#pragma once

#include "TransportModule.h"

// The one function a transport module exports. Program and modules are built
// together from the same sources, so C++ types and exceptions may cross.
extern "C" __attribute__((visibility("default"))) RemoteTransport*
tavorenCreateTransport(const RemoteLogin& login, const ServerErrorHandler& onServerError);

inline constexpr char kTransportFactorySymbol[] = "tavorenCreateTransport";
using TransportFactory = decltype(&tavorenCreateTransport);
