// Where a copy of shuhai-cli outside the build folder keeps its data, seen through the
// hosts.ini it reads.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/data_root.h"
#include "scan/files.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::RunProcess;
using testing::TempDir;

class CopiedCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.path() / "bin");
        std::filesystem::copy_file(SHUHAI_CLI_PATH, cli_);
    }

    // Writes a hosts.ini into `folder` that points 小说520 at `host`.
    void HostsIn(const std::string& folder, const std::string& host)
    {
        std::filesystem::create_directories(folder);
        WriteFileAtomic(folder + "hosts.ini", "HostXs520=" + host + "\n");
    }

    // The host of 小说520's list 0 as the copy sees it, run with `env` and `args`.
    std::string Host(std::vector<std::string> env, const std::vector<std::string>& args = {})
    {
        env.insert(env.begin(), { "-u", "XDG_DATA_HOME", "HOME=" + Root() + "home" });
        env.push_back(cli_);
        env.insert(env.end(), args.begin(), args.end());
        for (const char* arg : { "url", "xs520", "0" })
            env.push_back(arg);
        const auto r = RunProcess("/usr/bin/env", env);
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t start = r.out.find("//") + 2;
        return r.out.substr(start, r.out.find('/', start) - start);
    }

    std::string Root() const { return dir_.root(); }
    std::string Bin() const { return dir_.root() + "bin/"; }

private:
    TempDir dir_;
    std::string cli_ = dir_.root() + "bin/shuhai-cli";
};

TEST_F(CopiedCli, KeepsItsDataInTheUserDataFolderUnlessItIsABuildFolder)
{
    HostsIn(Bin(), "beside.example");
    HostsIn(Root() + "xdg/shuhai/", "xdg.example");
    HostsIn(Root() + "home/.local/share/shuhai/", "home.example");
    HostsIn(Root() + "option/", "option.example");

    EXPECT_EQ(Host({ "XDG_DATA_HOME=" + Root() + "xdg" }), "xdg.example");
    EXPECT_EQ(Host({}), "home.example");
    EXPECT_EQ(Host({ "XDG_DATA_HOME=relative" }), "home.example");

    WriteFileAtomic(Bin() + kBuildFolderMarker, "");
    EXPECT_EQ(Host({ "XDG_DATA_HOME=" + Root() + "xdg" }), "beside.example");
    EXPECT_EQ(Host({ "XDG_DATA_HOME=" + Root() + "xdg" }, { "--data-dir", Root() + "option" }), "option.example");
}

} // namespace
} // namespace shuhai
