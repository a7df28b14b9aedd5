// The HTTP module opened on the first demo.
#include "demo/http_server.h"

#include <stdexcept>

#include <dlfcn.h>

#include "scan/program_module.h"

namespace shuhai::demo {
namespace {

// The module's entry point, or nullptr with `error` saying why.
OpenHttpServerFunction LoadModule(std::string& error)
{
    static std::string failure;
    // The initialiser runs once, on the first call, so a failed load is remembered too: later
    // calls return null without trying again. `failure` is static so that they still get its text.
    static const OpenHttpServerFunction open = []() -> OpenHttpServerFunction {
        void* module = OpenProgramModule(kHttpModule, failure);
        if (module == nullptr)
            return nullptr;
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
    // The module gives up its own hold on the server when it returns the raw pointer, so this
    // unique_ptr is the sole owner, and destroying it stops the server and joins its thread.
    std::unique_ptr<HttpServer> server(open(threads, &error));
    if (!server)
        throw std::runtime_error(error);
    return server;
}

} // namespace shuhai::demo
