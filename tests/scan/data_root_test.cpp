// The choice of the data folder: the option, the build folder or the user's data folder.
#include <gtest/gtest.h>

#include "scan/data_root.h"

namespace shuhai {
namespace {

TEST(DataRoot, OptionThenBuildFolderThenUserDataFolder)
{
    // The surroundings are passed in as a struct, so no case depends on the real environment. Each
    // variant below copies one of these and changes only what its case is about.
    const DataRootEnv build { "/src/build/", true, true, "/home/u/.data", "/home/u" };
    DataRootEnv installed = build;
    installed.programFolder = "/usr/bin/";
    installed.inBuildFolder = false;
    // Being a build folder is not enough: it must be writable too, or the choice falls through to
    // the user's folder.
    DataRootEnv readOnlyBuild = build;
    readOnlyBuild.programFolderWritable = false;
    DataRootEnv noXdg = installed;
    noXdg.xdgDataHome = "";
    DataRootEnv relativeXdg = installed;
    relativeXdg.xdgDataHome = "data";
    // The home given here ends in "/" while "/home/u" does not; both must join to
    // ".local/share/shuhai/" with a single slash.
    DataRootEnv rootUser = installed; // writable everywhere, still no data beside the program
    rootUser.home = "/root/";
    rootUser.xdgDataHome = "";
    struct Case {
        const char* name;
        std::string dataDir;
        DataRootEnv env;
        std::string want;
    };
    // An empty dataDir stands for no option given. Results end in "/" whether or not the option
    // did, so "/tmp/d" and "/tmp/d/" give the same root.
    const Case cases[] = {
        { "option over build folder", "/tmp/d", build, "/tmp/d/" },
        { "option over installed", "/tmp/d/", installed, "/tmp/d/" },
        { "build folder", "", build, "/src/build/" },
        { "read-only build folder", "", readOnlyBuild, "/home/u/.data/shuhai/" },
        { "installed", "", installed, "/home/u/.data/shuhai/" },
        { "installed without XDG_DATA_HOME", "", noXdg, "/home/u/.local/share/shuhai/" },
        { "relative XDG_DATA_HOME is ignored", "", relativeXdg, "/home/u/.local/share/shuhai/" },
        { "root", "", rootUser, "/root/.local/share/shuhai/" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDataRoot(c.dataDir, c.env), c.want) << c.name;
}

} // namespace
} // namespace shuhai
