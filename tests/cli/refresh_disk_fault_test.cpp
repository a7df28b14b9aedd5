// shuhai-cli refresh on a disk that refuses the save: one line on stderr, exit 2, nothing
// on stdout, the list stored before unchanged and no temporary file left.
#include <gtest/gtest.h>

#include "scan/files.h"
#include "support/disk_fault.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::DiskFault;
using testing::FaultName;
using testing::FolderNames;
using testing::G;
using testing::LoopbackHttpServer;
using testing::TempDir;

// Runs a refresh whose fetch works but whose data folder cannot take the result, once on a
// read-only folder and once under a file size limit. The hosts file lies in a folder of its own,
// outside the one that fails, so the run gets as far as the save. Then the status, the output and
// the folder are compared with the state before.
TEST(CliDiskFault, RefreshThatCannotSaveExitsTwoAndKeepsTheStoredList)
{
    // Declared first, so the server has stopped before the page it serves goes.
    const std::string page = testing::ReadFixture("xs520/00-wellformed.html");
    LoopbackHttpServer server;
    server.http.Get("/Book/ShowBookTop.aspx",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(page, "text/html"); });
    server.Start();
    TempDir config;
    const std::string hosts = config.root() + "hosts.ini";
    WriteFileAtomic(hosts, "HostXs520=" + server.host() + "\n");

    for (DiskFault fault : { DiskFault::ReadOnly, DiskFault::FileSizeLimit }) {
        SCOPED_TRACE(FaultName(fault));
        // A new folder for each fault, so nothing from one round can pass for the result of the
        // next.
        TempDir dataRoot;
        const std::string folder = dataRoot.root() + "小说520";
        // This book is not the one in the served page's place, so a save that went through even in
        // part would change the comparison below.
        const std::string old = G("『旧书』   作者:【某】 ") + "\r\n";
        // The site folder exists beforehand, so what fails is saving the file and not making the
        // folder.
        ASSERT_TRUE(MakeFolders(folder));
        WriteFileAtomic(folder + "/总点击榜.txt", old);

        const auto r = testing::RunProcessUnderDiskFault(fault, dataRoot.path().string(), SHUHAI_CLI_PATH,
            { "--data-dir", dataRoot.root(), "--hosts", hosts, "refresh", "xs520", "0" });
        if (!r) {
            std::printf("skipped: this machine cannot make a %s\n", FaultName(fault));
            // Goes on to the next fault; GTEST_SKIP would leave the test and drop it.
            continue;
        }
        EXPECT_EQ(r->status, 2);
        EXPECT_EQ(r->out, "");
        EXPECT_TRUE(r->err.starts_with("shuhai-cli: ")) << r->err;
        EXPECT_NE(r->err.find("总点击榜.txt"), std::string::npos) << r->err;
        EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1) << r->err;
        EXPECT_EQ(ReadWholeFile(folder + "/总点击榜.txt"), old);
        // The list must be the only name in the folder, which rules out a half-written temporary
        // file beside it.
        EXPECT_EQ(FolderNames(folder), std::vector<std::string> { "总点击榜.txt" });
    }
}

// Here the site folder is missing, so the run fails one step earlier, and the message must name
// the folder instead of the list.
TEST(CliDiskFault, ASiteFolderThatCannotBeMadeIsNamedWithTheReason)
{
    LoopbackHttpServer server;
    server.http.Get("/Book/ShowBookTop.aspx",
        [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>", "text/html"); });
    server.Start();
    TempDir config;
    const std::string hosts = config.root() + "hosts.ini";
    WriteFileAtomic(hosts, "HostXs520=" + server.host() + "\n");
    TempDir dataRoot; // no site folder yet

    const auto r = testing::RunProcessUnderDiskFault(DiskFault::ReadOnly, dataRoot.path().string(), SHUHAI_CLI_PATH,
        { "--data-dir", dataRoot.root(), "--hosts", hosts, "refresh", "xs520", "0" });
    if (!r)
        GTEST_SKIP() << "this machine cannot make a read-only folder";
    EXPECT_EQ(r->status, 2);
    // The reason is taken from strerror, so the test follows the C library's wording for a
    // read-only file system.
    EXPECT_NE(r->err.find("小说520/\": " + std::string(std::strerror(EROFS))), std::string::npos) << r->err;
}

} // namespace
} // namespace shuhai
