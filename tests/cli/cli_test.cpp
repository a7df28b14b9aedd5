// shuhai-cli end to end: the contract of its verbs, refresh against a loopback server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "scan/cache_file.h"
#include "scan/encoding.h"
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

// Runs the program as a separate process for each command and compares exit status, output and
// error text with exact strings or fixture files. Tests that fetch start a loopback server and
// point one site at it through hosts.ini in a temporary data folder, then look at both the output
// and the file stored there. Across the verbs, 0 is success, 1 means no list came of it, and 2 is
// a wrong argument, a bad hosts file or output that cannot be written. Output is UTF-8 with LF
// unless --raw asks for the stored GBK bytes with CR LF.
TEST(Cli, SitesListsTheTwelvePages)
{
    const auto r = RunCli({ "sites" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1\tqidian\t起点中文网\t起点中文网\t32\tbuilt-in\n"), std::string::npos);
    // The one row here whose name and folder differ: 言情小说吧 is stored under 小说吧. The 5 is its
    // number of lists, the same five that the next test prints.
    EXPECT_NE(r.out.find("4\txs8\t言情小说吧\t小说吧\t5\tbuilt-in\n"), std::string::npos);
    EXPECT_NE(r.out.find("12\tBookSky\t快眼看书\t快眼看书\t3\tbuilt-in\n"), std::string::npos);
}

TEST(Cli, ListsAndUrlsByKeyOrPageInAnyCase)
{
    // XS8 and page number 4 name the same site. Without --raw the names come as UTF-8 with LF,
    // with it as GBK with CR LF.
    auto r = RunCli({ "lists", "XS8" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "总点击榜\n本站强推\n周点击榜\n月点击榜\n推荐排行\n");
    r = RunCli({ "lists", "4", "--raw" });
    EXPECT_EQ(r.out, G("总点击榜\r\n本站强推\r\n周点击榜\r\n月点击榜\r\n推荐排行\r\n"));
    // List index 11 becomes id=12, as the site counts from 1.
    r = RunCli({ "url", "xs520", "11" });
    EXPECT_EQ(r.out, "http://www.xs520.com/Book/ShowBookTop.aspx?id=12\n");
}

TEST(Cli, HostsFileOverridesAndBadLinesAreNamed)
{
    TempDir dir;
    // The spaces around the equals sign and the trailing remark must not end up in the host.
    WriteFileAtomic(dir.root() + "hosts.ini", "# test hosts\nHost79wx = 127.0.0.1:8080  # local\n");
    auto r = RunCli({ "--data-dir", dir.root(), "url", "79wx", "0" });
    EXPECT_EQ(r.out, "http://127.0.0.1:8080/Book/ShowBookTop.aspx?id=1\n");
    // The data folder may be given after the verb as well as before it.
    r = RunCli({ "hosts", "--data-dir", dir.root() });
    EXPECT_NE(r.out.find("Host79wx=127.0.0.1:8080\n"), std::string::npos);

    // A setting of no site is a warning; the lines around it count.
    WriteFileAtomic(dir.root() + "nope.ini", "HostNope=x\nHostXs8=ok.example\n");
    r = RunCli({ "--hosts", dir.root() + "nope.ini", "url", "xs8", "0" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("http://ok.example/", 0), 0u) << r.out;
    EXPECT_EQ(
        r.err, "shuhai-cli: warning: " + dir.root() + "nope.ini:1: unknown host setting \"HostNope\", passed over\n");

    WriteFileAtomic(dir.root() + "bad.ini", "HostXs8=ok.example\nHostXs520=\n");
    r = RunCli({ "--hosts", dir.root() + "bad.ini", "hosts" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("bad.ini:2"), std::string::npos) << r.err;

    // The value has to be a host alone. With /path? in it, the list's own path would land in the
    // query of another address.
    WriteFileAtomic(dir.root() + "inject.ini", "HostXs8=evil.example/path?\n");
    EXPECT_EQ(RunCli({ "--hosts", dir.root() + "inject.ini", "url", "xs8", "0" }).status, 2);
}

TEST(Cli, ErrorsAreOneLineOnStderrWithExitTwo)
{
    // xs8 has five lists, so 5 is the first index past the end. An empty --data-dir or --hosts is
    // refused too and does not count as left out.
    const std::vector<std::vector<std::string>> bad = {
        { "lists", "nosuchsite" },
        { "url", "xs8", "5" },
        { "url", "xs8", "-1" },
        { "url", "xs8", "x" },
        { "parse", "xs520", "0", "/nonexistent.html" },
        { "frobnicate" },
        { "url", "xs8" },
        { "--data-dir", "", "show", "xs520", "0" },
        { "--hosts", "", "hosts" },
    };
    for (const auto& args : bad) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Cli, ParsePrintsTheStoredListBytesWithRaw)
{
    const std::string page = testing::FixturePath("xs520/00-wellformed.html");
    const auto r = RunCli({ "parse", "xs520", "0", page, "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    // Raw output is byte for byte what refresh would store, so the fixture serves for both.
    EXPECT_EQ(r.out, testing::ReadFixture("xs520/00-wellformed.expected.txt"));
}

// A page that fails a check of its parser: parse and site try print what was printed
// before, then the reason refresh and check give, and still exit 0.
TEST(Cli, ParseAndSiteTryNameWhyAPageGaveNoList)
{
    const std::string page = testing::FixturePath("xs520/05-no-region-end.html");
    const std::string siteFile = std::string(SHUHAI_FIXTURE_DIR) + "/../../sites/xs520.toml";
    // The same page goes through the built-in site and through its site file, which must agree in
    // output and in the reason given.
    const auto parsed = RunCli({ "parse", "xs520", "5", page, "--raw" });
    const auto tried = RunCli({ "site", "try", siteFile, "5", page, "--raw" });
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    ASSERT_EQ(tried.status, 0) << tried.err;
    EXPECT_EQ(parsed.out, testing::ReadFixture("xs520/05-no-region-end.expected.txt"));
    EXPECT_EQ(tried.out, parsed.out);
    EXPECT_NE(parsed.err.find("shuhai-cli: "), std::string::npos) << parsed.err;
    EXPECT_NE(parsed.err.find("page changed"), std::string::npos) << parsed.err;
    EXPECT_EQ(tried.err, parsed.err);
    // A well-formed page leaves standard error empty, so the message above comes from the failed
    // check and not from parse in general.
    EXPECT_EQ(RunCli({ "parse", "xs520", "0", testing::FixturePath("xs520/00-wellformed.html") }).err, "");
}

TEST(Cli, RefreshStoresTheExactListAndShowReadsItBack)
{
    // Declared first, so the server has stopped before the page it serves goes.
    const std::string page = testing::ReadFixture("79wx/00-wellformed.html");
    LoopbackHttpServer server;
    // Only id 3 is answered, so index 2 has to be turned into the right id; any other would give
    // 404 and status 1.
    server.http.Get("/Book/ShowBookTop.aspx", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("id") == "3")
            res.set_content(page, "text/html");
        else
            res.status = 404;
    });
    server.Start();
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "Host79wx=" + server.host() + "\n");

    auto r = RunCli({ "--data-dir", dir.root(), "refresh", "79wx", "2", "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string expected = testing::ReadFixture("79wx/00-wellformed.expected.txt");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(ReadWholeFile(dir.root() + "79文学网/周点击榜.txt"), expected);

    // Page number 10 stands for the key 79wx here, and show has to find the file that refresh
    // stored under the key.
    r = RunCli({ "--data-dir", dir.root(), "show", "10", "2", "--raw" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(Cli, FailedFetchStoresNoneWhereNoListIsStored)
{
    // Nothing is stored beforehand, so there is no list to keep: 没有 is both printed and written to
    // the file, and the message must not speak of a kept list.
    LoopbackHttpServer server;
    server.http.Get(
        "/Book/ShowBookTop.aspx", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.Start();
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + server.host() + "\n");
    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "xs520", "0" });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "没有\n");
    EXPECT_NE(r.err.find("500"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("kept"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(dir.root() + "小说520/总点击榜.txt"), G("没有") + "\r\n");
}

TEST(Cli, AFailedRefreshKeepsTheStoredListAndShowPrintsIt)
{
    LoopbackHttpServer server;
    // Index 0 asks for id 1 and gets an error; index 1 asks for id 2 and gets a page that loads
    // but holds no list. Both have to count as failures.
    server.http.Get("/Book/ShowBookTop.aspx", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("id") == "1")
            res.status = 500;
        else
            res.set_content("<html><body>the page was redone</body></html>", "text/html");
    });
    server.Start();
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + server.host() + "\n");
    // The site folder has to exist before the two lists are written into it directly, without a
    // refresh.
    CreateFolders(dir.root() + "小说520");
    const std::string stored = G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】\r\n");
    for (const char* name : { "总点击榜", "月点击榜" })
        WriteFileAtomic(dir.root() + "小说520/" + name + ".txt", stored);
    // A failed fetch, and a page that no longer holds the list.
    for (const char* index : { "0", "1" }) {
        SCOPED_TRACE(index);
        const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "xs520", index, "--raw" });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, G("没有") + "\r\n"); // what the refresh gave, not the stored file
        EXPECT_NE(r.err.find("was kept"), std::string::npos) << r.err;
        const auto shown = RunCli({ "--data-dir", dir.root(), "show", "xs520", index, "--raw" });
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.out, stored);
    }
}

TEST(Cli, ShowWithoutStoredListExitsOne)
{
    TempDir dir;
    const auto r = RunCli({ "--data-dir", dir.root(), "show", "xs520", "0" });
    // A list that was never stored is status 1, not the 2 of a wrong argument.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no stored list"), std::string::npos);
}

// A stored list far larger than one output block, shown in both forms.
TEST(Cli, ShowWritesLongListsWhole)
{
    TempDir dir;
    BookList entries;
    // Each entry ends in 0xCA, a GBK lead byte without its second byte. Converting entry by entry
    // keeps it from pairing with the line end or the start of the next entry, which converting a
    // joined block could do.
    for (int i = 0; i < 20000; ++i)
        entries.push_back(G("【玄幻】『斗破苍穹") + std::to_string(i) + G("』 作者:【天蚕土豆】") + "\xCA");
    // One entry longer than an output block, in UTF-8 as in GBK, between the others.
    std::string huge;
    // 140000 characters make 280000 bytes in GBK and 420000 in UTF-8.
    for (int i = 0; i < 140000; ++i)
        huge += G("书");
    entries.insert(entries.begin() + 7000, huge);
    MakeFolders(dir.root() + "小说520");
    SaveCacheFile(dir.root() + "小说520/总点击榜.txt", entries);
    std::string utf8;
    for (const auto& e : entries)
        utf8 += GbkToUtf8(e) + "\n";

    auto r = RunCli({ "--data-dir", dir.root(), "show", "xs520", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    // EXPECT_TRUE with == keeps a failure from printing megabytes of text, as EXPECT_EQ would.
    EXPECT_TRUE(r.out == utf8);
    r = RunCli({ "--data-dir", dir.root(), "show", "xs520", "0", "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == FormatCacheText(entries));
}

// Output that cannot be written, to a full disk or a pipe nobody reads, is an error
// with exit 2 for every verb, however short the output.
TEST(Cli, FailedWriteOfTheOutputIsExitTwo)
{
    TempDir dir;
    BookList entries(5000, G("【玄幻】『斗破苍穹』"));
    MakeFolders(dir.root() + "小说520");
    SaveCacheFile(dir.root() + "小说520/总点击榜.txt", entries);
    const std::string page = testing::FixturePath("xs520/00-wellformed.html");
    // Long and short output both matter. A long list fails while it is being written, but a single
    // address can sit in a buffer until the last flush, so an error there shows only if that flush
    // is checked too.
    const std::vector<std::vector<std::string>> verbs = {
        { "--data-dir", dir.root(), "show", "xs520", "0" },
        { "--data-dir", dir.root(), "show", "xs520", "0", "--raw" },
        { "parse", "xs520", "0", page },
        { "sites" },
        { "url", "xs520", "0" },
        { "--help" },
    };
    // With the read end closed, a write raises SIGPIPE or fails with EPIPE. The program has to
    // exit with 2 and not die of the signal.
    int closedPipe[2];
    ASSERT_EQ(::pipe(closedPipe), 0);
    ::close(closedPipe[0]);
    // Opening /dev/full succeeds, but every write to it fails as if the disk were full.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const int fd : { full, closedPipe[1] }) {
        for (const auto& args : verbs) {
            const auto r = RunCli(args, fd);
            EXPECT_EQ(r.status, 2) << args[args.size() > 2 ? 2 : 0] << " to fd " << fd;
            if (args[0] != "--help") {
                EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
            }
        }
    }
    ::close(full);
    ::close(closedPipe[1]);
}

} // namespace
} // namespace shuhai
