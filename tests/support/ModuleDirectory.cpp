// Test and benchmark programs live apart from the board; they load the modules
// from the build's module folder unless the environment names another.
#include <cstdlib>

namespace {

const bool moduleDirectorySet = [] {
    return ::setenv("TAVOREN_MODULE_DIR", TAVOREN_MODULE_BUILD_DIR, 0) == 0;
}();

} // namespace
