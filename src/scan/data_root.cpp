// DataRoot from the --data-dir option, the build folder or the user's data folder.
#include "scan/data_root.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

namespace shuhai {
namespace {

// What the program keeps in the data folder. A name listed with a trailing "*" holds
// every name starting with it (the history's journal files and set-aside copies).
constexpr std::string_view kProgramNames[] = {
    "history.sqlite*",
    "window.ini",
    "hosts.ini",
    "path.txt",
    "demo",
    "tmp",
    "sites",
    "cookies",
    "feeds",
    "follows.toml",
    kListLockFileName,
};

// What the build writes beside its programs, where the data folder of a build lives.
constexpr std::string_view kBuildNames[] = {
    "shuhai",
    "shuhai-*",
    "shuhai_*",
    "libshuhai*",
    "CMakeFiles",
    "CMakeCache.txt",
    "CMakeScripts",
    "CTestTestfile.cmake",
    "DartConfiguration.tcl",
    "Makefile",
    "build.ninja",
    ".ninja_*",
    "cmake_install.cmake",
    "compile_commands.json",
    "Testing",
    "bench",
    "fuzz",
    "fuzz_targets.txt",
    "gbk_tables_gen",
    "generated",
    "tests",
    "org.shuhai.shuhai.metainfo.xml",
};

bool SameAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool Matches(std::string_view name, std::string_view pattern)
{
    if (pattern.ends_with('*')) {
        pattern.remove_suffix(1);
        return name.size() >= pattern.size() && SameAsciiCase(name.substr(0, pattern.size()), pattern);
    }
    return SameAsciiCase(name, pattern);
}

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
    // A folder given is taken as it is: nothing else is looked at.
    return ChooseDataRoot(dataDir, dataDir.empty() ? ProbeDataRootEnv() : DataRootEnv {});
}

bool IsReservedDataName(std::string_view name)
{
    const auto matches = [name](std::string_view pattern) { return Matches(name, pattern); };
    return std::any_of(std::begin(kProgramNames), std::end(kProgramNames), matches)
        || std::any_of(std::begin(kBuildNames), std::end(kBuildNames), matches);
}

} // namespace shuhai
