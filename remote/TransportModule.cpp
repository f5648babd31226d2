#include "TransportModule.h"

#include "TransportFactory.h"

#include <QByteArray>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

std::filesystem::path moduleDirectory()
{
    const QByteArray configured = qgetenv("TAVOREN_MODULE_DIR");
    if (!configured.isEmpty())
        return configured.toStdString();
    // The same folder below the installation prefix (/usr/bin/tavoren) and
    // below the build (app/tavoren).
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    return program.parent_path().parent_path() / TAVOREN_MODULE_SUBDIR;
}

TransportFactory loadFactory(TransportKind kind)
{
    static std::mutex mutex;
    static std::map<std::string, TransportFactory> factories; // by the module's file
    const std::string file =
        (moduleDirectory() / (kind == TransportKind::Sftp ? "tavoren-sftp.so" : "tavoren-ftps.so")).string();
    const std::lock_guard lock(mutex);
    TransportFactory& factory = factories[file];
    if (factory)
        return factory;
    // Never closed: libssh and libcurl keep global state for the whole run.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("Modul nicht ladbar: " + std::string(dlerror()));
    factory = reinterpret_cast<TransportFactory>(dlsym(handle, kTransportFactorySymbol));
    if (!factory)
        throw std::runtime_error("Modul ohne Transport: " + file);
    return factory;
}

} // namespace

std::unique_ptr<RemoteTransport> createTransport(TransportKind kind, const RemoteLogin& login,
                                                 const ServerErrorHandler& onServerError)
{
    return std::unique_ptr<RemoteTransport>(loadFactory(kind)(login, onServerError));
}
