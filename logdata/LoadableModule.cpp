#include "LoadableModule.h"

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

} // namespace

void* moduleSymbol(const char* file, const char* symbol)
{
    static std::mutex mutex;
    static std::map<std::string, void*> handles; // by the module's path
    const std::string path = (moduleDirectory() / file).string();
    const std::lock_guard lock(mutex);
    void*& handle = handles[path];
    // Never closed: the libraries behind the modules keep global state for
    // the whole run.
    if (!handle)
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("Modul nicht ladbar: " + std::string(dlerror()));
    void* address = dlsym(handle, symbol);
    if (!address)
        throw std::runtime_error("Modul ohne " + std::string(symbol) + ": " + path);
    return address;
}
