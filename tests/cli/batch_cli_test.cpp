// shuhai-cli refresh all, refresh SITE all and check against loopback servers: what is
// stored, the summary, the exit status, and a dead host told from a changed page.
#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "scan/files.h"
#include "sites/site_table.h"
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

// 79文学网 on loopback: list id 4 answers 404, id 7 a page without the list's anchor,
// every other list the well-formed page.
class Wx79Site {
public:
    Wx79Site()
    {
        // The ids start at 1 and the list indexes at 0, so the 404 for id 4 hits index 3 and the
        // changed page for id 7 hits index 6.
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("id");
            if (id == "4")
                res.status = 404;
            else
                res.set_content(id == "7" ? changed : page, "text/html");
        });
        server.Start();
    }

    // The handler reads both pages through this. They are declared before the server, so they
    // exist before it starts and are destroyed after it.
    const std::string page = testing::ReadFixture("79wx/00-wellformed.html");
    const std::string changed = testing::ReadFixture("79wx/00-no-anchor.html");
    LoopbackHttpServer server;
};

// In list index order, because the tests use the position to find the stored file of a list: index
// 3 is 总推荐榜, asked for as id 4.
const char* const kWx79Names[] = { "总点击榜", "月点击榜", "周点击榜", "总推荐榜", "月推荐榜", "周推荐榜", "总收藏榜",
    "总字数榜", "原创点击", "新书周榜", "全本回顾榜", "入站时间" };

TEST(BatchCli, RefreshSiteAllStoresEveryListAndNamesThoseThatGaveNone)
{
    Wx79Site site;
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "Host79wx=" + site.server.host() + "\nMinIntervalMs=0\n");

    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "all" });
    // Status 1 says that some list gave no entries, even though all twelve count as refreshed and
    // were stored.
    EXPECT_EQ(r.status, 1) << r.err;
    // Not a terminal: no progress line.
    EXPECT_EQ(r.err, "");
    // rfind with position 0 finds a match only at the very start, so this is a prefix test. The
    // elapsed seconds vary, so the text before and after them is checked separately.
    EXPECT_EQ(r.out.rfind("12 of 12 lists refreshed in ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" s: 10 with entries, 2 gave 没有\n"), std::string::npos) << r.out;
    const std::string host = site.server.host();
    EXPECT_NE(r.out.find("没有 79wx 3 79文学网 · 总推荐榜: " + host + ": HTTP status 404\n"), std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("没有 79wx 6 79文学网 · 总收藏榜: " + host + ": page changed: the list's anchor is not found\n"),
        std::string::npos)
        << r.out;
    // Nothing of the lists is printed; all are stored, the failed ones as "没有".
    EXPECT_EQ(r.out.find("鬼吹灯"), std::string::npos);
    const std::string expected = testing::ReadFixture("79wx/00-wellformed.expected.txt");
    for (int i = 0; i < 12; ++i) {
        const std::string stored = ReadWholeFile(dir.root() + "79文学网/" + kWx79Names[i] + ".txt");
        EXPECT_EQ(stored, i == 3 || i == 6 ? G("没有") + "\r\n" : expected) << i;
    }
}

// The `.txt` files under `folder`, and whether anything else (a save's temporary file)
// is there.
struct FolderContent {
    int lists = 0;
    int others = 0;
};

FolderContent ContentOf(const std::string& folder)
{
    // The folder may not exist yet while the signalling thread polls. With the error code overload
    // the loop then runs zero times and both counts stay 0, where the plain overload would throw.
    FolderContent content;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error))
        ++(file.path().extension() == ".txt" ? content.lists : content.others);
    return content;
}

TEST(BatchCli, ASignalCancelsTheBatchKeepingWhatIsStoredAndStillSums)
{
    // The shell convention of 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is
    // 15, giving 143.
    const struct {
        int signal;
        int status;
    } cases[] = { { SIGINT, 130 }, { SIGTERM, 143 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        Wx79Site site;
        // Returning Unhandled after the pause lets the request go on to the normal handler, so the
        // pages stay the same and only arrive later.
        site.server.http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400)); // a slow site
            return httplib::Server::HandlerResponse::Unhandled;
        });
        TempDir dir;
        WriteFileAtomic(dir.root() + "hosts.ini", "Host79wx=" + site.server.host() + "\nMinIntervalMs=0\n");
        const std::string folder = dir.root() + "79文学网";
        // Declared outside the callback because the thread has to outlive it: the callback only
        // starts the thread, which then polls the folder while the program runs.
        std::thread signaller;
        const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "all" }, -1, [&](pid_t pid) {
            signaller = std::thread([&folder, pid, signal = c.signal] {
                // The signal waits for two stored lists, so that the batch has something to keep
                // and is still under way. Twelve lists, two at a time at 400 ms each, need about
                // 2.4 seconds, and the first pair is there after about 0.4.
                while (ContentOf(folder).lists < 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::kill(pid, signal);
            });
        });
        signaller.join();

        EXPECT_EQ(r.status, c.status) << r.err;
        const FolderContent stored = ContentOf(folder);
        EXPECT_GE(stored.lists, 2);
        EXPECT_LT(stored.lists, 12); // two at a time, 400 ms each: the rest never came
        EXPECT_EQ(stored.others, 0); // no save was cut short
        // The number in the summary has to equal the files on disk, so a list fetched but not
        // stored must not be counted.
        const std::string summary = std::to_string(stored.lists) + " of 12 lists refreshed in ";
        EXPECT_EQ(r.out.rfind(summary, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(" gave 没有 (cancelled)\n"), std::string::npos) << r.out;
        const std::string expected = testing::ReadFixture("79wx/00-wellformed.expected.txt");
        for (int i = 0; i < 12; ++i) {
            const std::string path = folder + "/" + kWx79Names[i] + ".txt";
            // Which lists got through before the signal is not fixed, so only the files that are
            // there are compared.
            if (FileExists(path)) {
                EXPECT_EQ(ReadWholeFile(path), i == 3 ? G("没有") + "\r\n" : expected) << i;
            }
        }
    }
}

TEST(BatchCli, RefreshAllOfTheSampleSitesStoresEveryListAndExitsZero)
{
    TempDir dir;
    // The demo reads hosts.ini from its own folder; --hosts counts for it too.
    WriteFileAtomic(dir.root() + "pace.ini", "MinIntervalMs=0\nMaxPerHost=4\n");
    const auto r = RunCli({ "--data-dir", dir.root(), "--hosts", dir.root() + "pace.ini", "--demo", "refresh", "all" });
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected total is added up from the demo site table, so adding a site or a list there
    // does not break the test.
    size_t lists = 0;
    for (const Site& site : LoadSites({}, true).sites)
        lists += site.lists.size();
    const std::string all = std::to_string(lists);
    EXPECT_NE(r.out.find(all + " of " + all + " lists refreshed in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": " + all + " with entries, 0 gave 没有\n"), std::string::npos) << r.out;
    // A single line means the summary stands alone, with no line for a list that gave none.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_TRUE(FileExists(dir.root() + "demo/世纪文学/总排行榜_所有分类.txt"));
}

TEST(BatchCli, ASaveThatFailsIsAnError)
{
    Wx79Site site;
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "Host79wx=" + site.server.host() + "\nMinIntervalMs=0\n");
    // A file where the site's folder belongs.
    WriteFileAtomic(dir.root() + "79文学网", "");
    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "all" });
    // A failed save is status 2, not the 1 of a list without entries. It also suppresses the
    // summary and gives one error line, though twelve lists were due to be saved.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(BatchCli, CheckTellsADeadHostFromAChangedPageAndStoresNothing)
{
    // Two servers are needed because check looks at the site's first list: this one serves it well
    // formed, while the next answers every id with the page that lacks the anchor. This one is
    // declared first since the other's handler reads its page.
    Wx79Site changed; // list 0 (id 1) is well formed
    LoopbackHttpServer answering;
    answering.http.Get("/Book/ShowBookTop.aspx",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(changed.changed, "text/html"); });
    answering.Start();
    const std::string refused = "127.0.0.1:" + std::to_string(testing::RefusedPort());
    struct Case {
        const char* site;
        std::string hosts;
        int status;
        std::string line;
    };
    // Only a page with entries gives status 0. The changed page and the refused connection both
    // give 1, so the printed line is what tells them apart.
    const Case cases[] = {
        { "79wx", "Host79wx=" + changed.server.host(), 0, "79wx " + changed.server.host() + ": 2 entries\n" },
        { "79wx", "Host79wx=" + answering.host(), 1,
            "79wx " + answering.host() + ": page changed: the list's anchor is not found\n" },
        { "xs520", "HostXs520=" + refused, 1, "xs520 " + refused + ": connection refused\n" },
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileAtomic(dir.root() + "hosts.ini", c.hosts + "\n");
        const auto r = RunCli({ "--data-dir", dir.root(), "check", c.site });
        EXPECT_EQ(r.status, c.status) << c.line << r.err;
        EXPECT_EQ(r.out, c.line);
        // Even the check that found entries must leave no site folder behind.
        EXPECT_FALSE(FolderExists(dir.root() + "79文学网")) << c.line;
        EXPECT_FALSE(FolderExists(dir.root() + "小说520")) << c.line;
    }
}

TEST(BatchCli, CheckOfEverySiteGivesOneLineEach)
{
    TempDir dir;
    const auto r = RunCli({ "--data-dir", dir.root(), "--demo", "check" });
    EXPECT_EQ(r.status, 0) << r.err;
    // std::count returns a signed difference, so the size is cast to the same type for the
    // comparison.
    const auto sites = static_cast<std::ptrdiff_t>(LoadSites({}, true).sites.size());
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), sites) << r.out;
    EXPECT_EQ(r.out.rfind("qidian hostqidian.localhost:", 0), 0u) << r.out;
    // The leading newline ties the match to the start of a line. The text stops at the colon, as
    // the port after it is not checked.
    EXPECT_NE(r.out.find("\nBookSky hostbooksky.localhost:"), std::string::npos) << r.out;
    EXPECT_FALSE(FolderExists(dir.root() + "demo/小说520"));
}

} // namespace
} // namespace shuhai
