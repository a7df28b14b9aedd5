// shuhai-cli refresh with a login cookie in the data folder: the site gets it, the user
// is warned about a file others may read, and the cookie shows up in no output and no
// file the program writes.
#include <filesystem>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scan/files.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::RunCli;
using testing::TempDir;

// Points 79wx at a loopback server that gives the list only to a request with the right cookie,
// then runs refresh with a cookie file in the data folder. SetUp starts the server and writes
// hosts.ini; each test writes the cookie file with its own mode, runs the program and searches its
// messages and the data folder for the secret. The value is a distinctive word, so finding it
// anywhere else means that it leaked.
constexpr char kSecret[] = "topsecret42";

class CookieCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = testing::ReadFixture("79wx/00-wellformed.html");
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            // The whole header has to match, so a successful refresh proves that the cookie was
            // sent and that the file's line end was not.
            if (req.get_header_value("Cookie") != std::string("sid=") + kSecret) {
                res.status = 403;
                return;
            }
            res.set_content(page, "text/html");
        });
        server.Start();
        WriteFileAtomic(dir.root() + "hosts.ini", "Host79wx=" + server.host() + "\n");
        MakeFolders(dir.root() + "cookies");
    }

    // The mode is set explicitly after the write, so the umask of the test run has no say in
    // whether the warning appears.
    void WriteCookies(const std::string& text, mode_t mode)
    {
        const std::string path = dir.root() + "cookies/79wx.txt";
        WriteFileAtomic(path, text);
        ::chmod(path.c_str(), mode);
    }

    // Every file of the data folder but the cookie file that holds the secret.
    std::vector<std::string> FilesWithTheSecret() const
    {
        const std::filesystem::path cookies = dir.path() / "cookies" / "79wx.txt";
        std::vector<std::string> found;
        for (const auto& file : std::filesystem::recursive_directory_iterator(dir.path())) {
            // The cookie file is the one place where the secret belongs, so it is left out of the
            // search.
            if (!file.is_regular_file() || file.path() == cookies)
                continue;
            if (ReadWholeFile(file.path().string()).find(kSecret) != std::string::npos)
                found.push_back(file.path().string());
        }
        return found;
    }

    // Members are destroyed in reverse order, so the server goes before the page its handler
    // reads.
    std::string page;
    testing::LoopbackHttpServer server;
    TempDir dir;
};

TEST_F(CookieCli, AFileOthersMayReadIsUsedWithAWarning)
{
    // 0644 lets group and others read the file. That brings a warning, but the cookie is still
    // used and the refresh succeeds.
    WriteCookies(std::string("sid=") + kSecret + "\n", 0644);
    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "2", "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, testing::ReadFixture("79wx/00-wellformed.expected.txt"));
    EXPECT_NE(r.err.find("shuhai-cli: warning: " + dir.root() + "cookies/79wx.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("chmod 600"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(kSecret), std::string::npos) << r.err;
    EXPECT_EQ(FilesWithTheSecret(), std::vector<std::string> {});
}

TEST_F(CookieCli, AFileThatHoldsNoCookieFailsTheListWithoutQuotingIt)
{
    WriteCookies(std::string("sid=") + kSecret + "; " + kSecret + "\n", 0600);
    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "2" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "没有\n");
    EXPECT_NE(r.err.find("cookies/79wx.txt:1: not a cookie"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(kSecret), std::string::npos) << r.err;
    EXPECT_EQ(FilesWithTheSecret(), std::vector<std::string> {});
}

} // namespace
} // namespace shuhai
