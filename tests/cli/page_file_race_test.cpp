// Two shuhai-cli refreshes of two 起点中文网 lists into one data folder at the same time:
// each stored list holds its own page's books, whichever process writes tmp/tmp.htm last.
#include <thread>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::LoopbackHttpServer;
using testing::RunCli;
using testing::TempDir;

// A script-form page of `rows` books whose titles all start with `mark`. Large enough
// that writing and reading the page file takes a while.
std::string ScriptPage(char mark, int rows)
{
    std::string page = "<html><body><script type=\"text/javascript\">\nvar list = new Array();\n";
    for (int i = 0; i < rows; ++i)
        page += "list.push(new Book(" + std::to_string(i) + ",'" + mark + std::to_string(i) + "','" + std::to_string(i)
            + "','Author','2','Kind','Chapter','1','1','x','y','2008-08-12 10:20','0'));\n";
    return page + "ShowBooks(list);\n</script></body></html>\n";
}

// What `parse` makes of `page`, in the stored file's bytes.
std::string ParsedList(const TempDir& dir, int index, const std::string& page)
{
    const std::string file = dir.root() + "page-" + std::to_string(index) + ".html";
    WriteFileAtomic(file, page);
    const auto r = RunCli({ "parse", "qidian", std::to_string(index), file, "--raw" });
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(PageFileRace, ConcurrentRefreshesOfTwoListsNeverSwapTheirPages)
{
    constexpr int kRows = 4000;
    const std::string pageA = ScriptPage('A', kRows);
    const std::string pageB = ScriptPage('B', kRows);
    LoopbackHttpServer server;
    server.http.Get("/Book/BookStore.aspx", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("Type") == "Cmd" ? pageA : pageB, "text/html");
    });
    server.Start();
    TempDir dataRoot;
    const std::string hosts = dataRoot.root() + "test-hosts.ini";
    WriteFileAtomic(hosts, "HostQidian=" + server.host() + "\n");
    const std::string expectedA = ParsedList(dataRoot, 0, pageA);
    const std::string expectedB = ParsedList(dataRoot, 1, pageB);
    ASSERT_NE(expectedA.find(G("『A1』")), std::string::npos);
    ASSERT_NE(expectedB.find(G("『B1』")), std::string::npos);
    const std::string listA = CacheFilePath(dataRoot.root(), G("起点中文网"), G("书友推荐榜"));
    const std::string listB = CacheFilePath(dataRoot.root(), G("起点中文网"), G("书友点击榜"));

    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::ProcessResult a, b;
        std::thread first([&] {
            a = RunCli({ "--data-dir", dataRoot.root(), "--hosts", hosts, "refresh", "qidian", "0" });
        });
        std::thread second([&] {
            b = RunCli({ "--data-dir", dataRoot.root(), "--hosts", hosts, "refresh", "qidian", "1" });
        });
        first.join();
        second.join();
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // Compared whole, reported short: the lists are thousands of lines.
        ASSERT_TRUE(ReadWholeFile(listA) == expectedA) << "list 0 does not hold the books of its own page";
        ASSERT_TRUE(ReadWholeFile(listB) == expectedB) << "list 1 does not hold the books of its own page";
    }
    // The page file is whole: one of the two pages, never a mix.
    const std::string last = ReadWholeFile(dataRoot.root() + "tmp/tmp.htm");
    EXPECT_TRUE(last == pageA || last == pageB);
}

} // namespace
} // namespace shuhai
