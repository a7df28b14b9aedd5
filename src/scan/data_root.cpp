// DataRoot from /proc/self/exe or the --data-dir option.
#include "scan/data_root.h"

#include <filesystem>

namespace shuhai {

std::string ExecutableFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

std::string ResolveDataRoot(const std::string& dataDir)
{
    if (dataDir.empty())
        return ExecutableFolder();
    return dataDir.back() == '/' ? dataDir : dataDir + "/";
}

} // namespace shuhai
