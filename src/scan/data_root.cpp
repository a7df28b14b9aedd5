// DataRoot from the --data-dir option, the build folder or the user's data folder.
#include "scan/data_root.h"

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

namespace shuhai {
namespace {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeFolder()
{
    if (std::string home = Variable("HOME"); !home.empty())
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

} // namespace

std::string ExecutableFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

DataRootEnv ProbeDataRootEnv()
{
    DataRootEnv env;
    env.programFolder = ExecutableFolder();
    std::error_code error;
    env.inBuildFolder = std::filesystem::is_regular_file(env.programFolder + kBuildFolderMarker, error);
    env.programFolderWritable = ::access(env.programFolder.c_str(), W_OK) == 0;
    env.xdgDataHome = Variable("XDG_DATA_HOME");
    env.home = HomeFolder();
    return env;
}

std::string ChooseDataRoot(const std::string& dataDir, const DataRootEnv& env)
{
    if (!dataDir.empty())
        return WithSlash(dataDir);
    if (env.inBuildFolder && env.programFolderWritable)
        return WithSlash(env.programFolder);
    // A relative $XDG_DATA_HOME is to be ignored, as the base-directory rules say.
    if (!env.xdgDataHome.empty() && env.xdgDataHome.front() == '/')
        return WithSlash(env.xdgDataHome) + "shuhai/";
    return WithSlash(env.home) + ".local/share/shuhai/";
}

std::string ResolveDataRoot(const std::string& dataDir)
{
    return ChooseDataRoot(dataDir, ProbeDataRootEnv());
}

} // namespace shuhai
