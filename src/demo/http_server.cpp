// The HTTP module opened on the first demo, by its full path: beside the program (the
// build folder), else in the installed module folder.
#include "demo/http_server.h"

#include <stdexcept>

#include <dlfcn.h>
#include <unistd.h>

#include "scan/data_root.h"

namespace shuhai::demo {
namespace {

// Empty when the program's own folder is unknown: the module is then looked for nowhere
// else, never in the working folder.
std::string ModulePath()
{
    const std::string folder = ExecutableFolder();
    if (folder.empty() || folder.front() != '/')
        return {};
    const std::string beside = folder + kHttpModule;
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    return folder + SHUHAI_MODULES_FROM_BIN + "/" + kHttpModule;
}

// The module's entry point, or nullptr with `error` saying why.
OpenHttpServerFunction LoadModule(std::string& error)
{
    static std::string failure;
    static const OpenHttpServerFunction open = []() -> OpenHttpServerFunction {
        const std::string path = ModulePath();
        if (path.empty()) {
            failure = "the program's own folder is unknown";
            return nullptr;
        }
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            failure = why != nullptr ? why : path;
            return nullptr;
        }
        auto found = reinterpret_cast<OpenHttpServerFunction>(::dlsym(module, kOpenHttpServerSymbol));
        if (found == nullptr)
            failure = std::string(kHttpModule) + " has no " + kOpenHttpServerSymbol;
        return found;
    }();
    error = failure;
    return open;
}

} // namespace

std::unique_ptr<HttpServer> OpenHttpServer(size_t threads)
{
    std::string error;
    const OpenHttpServerFunction open = LoadModule(error);
    if (open == nullptr)
        throw std::runtime_error("the sample server cannot be loaded: " + error);
    std::unique_ptr<HttpServer> server(open(threads, &error));
    if (!server)
        throw std::runtime_error(error);
    return server;
}

} // namespace shuhai::demo
