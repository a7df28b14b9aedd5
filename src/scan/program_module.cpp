// The program's modules, opened by full path from the program's own folder.
#include "scan/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include "scan/data_root.h"

namespace shuhai {
namespace {

// Empty when the program's own folder is unknown: the module is then looked for nowhere
// else, never in the working folder.
std::string ModulePath(const std::string& file)
{
    const std::string folder = ExecutableFolder();
    if (folder.empty() || folder.front() != '/')
        return {};
    const std::string beside = folder + file;
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    return folder + SHUHAI_MODULES_FROM_BIN + "/" + file;
}

} // namespace

void* OpenProgramModule(const std::string& file, std::string& error)
{
    const std::string path = ModulePath(file);
    if (path.empty()) {
        error = "the program's own folder is unknown";
        return nullptr;
    }
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : path;
    }
    return module;
}

} // namespace shuhai
