// shuhai-cli with site files: a site added by a file, a bad file, and the site verbs.
#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/site_table.h"
#include "support/loopback_server.h"
#include "support/novel_site.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::LoopbackHttpServer;
using testing::RunCli;
using testing::TempDir;

// `text` with its first `from` replaced by `to`.
std::string With(std::string text, std::string_view from, std::string_view to)
{
    // If `from` does not occur, find gives npos and replace throws std::out_of_range, so a case
    // whose text no longer matches the site file stops the test instead of running on unchanged
    // text.
    return text.replace(text.find(from), from.size(), to);
}

// gtest builds a new fixture for each test, so each one starts from its own data folder holding a
// single site file, and may add or spoil files there without touching the others.
class SiteFilesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder comes first, since the file is written into it. A run given this data folder
        // picks up its sites folder without a --sites option.
        MakeFolders(dir.root() + "sites");
        WriteFileAtomic(dir.root() + "sites/novel.toml", std::string(testing::kNovelSiteFile));
    }
    // The program prints this path in the same form, so the tests compare it with the output
    // character for character.
    std::string NovelFile() const { return dir.root() + "sites/novel.toml"; }

    TempDir dir;
};

TEST_F(SiteFilesCli, AnAddedSiteIsTheNextPageAndRefreshesLikeAnyOther)
{
    LoopbackHttpServer server;
    // Only the path of list 1 is answered. A refresh that asked for the wrong list would find no
    // page here.
    server.http.Get("/top/2.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(testing::kNovelPage), "text/html");
    });
    server.Start();
    // This line sends the fetch to the loopback server in place of the default host that the site
    // file names.
    WriteFileAtomic(dir.root() + "hosts.ini", "HostNovel=" + server.host() + "\n");

    auto r = RunCli({ "--data-dir", dir.root(), "sites" });
    ASSERT_EQ(r.status, 0) << r.err;
    // Pages count from 1 and added sites follow the built-in ones, so with N built-in sites the
    // first added one is page N + 1.
    const std::string page = std::to_string(LoadSites({}).sites.size() + 1); // after the built-in sites
    // The leading line break ties the page number to the start of a row; without it, page 3 would
    // also match the end of 13. The last column is the file the site came from, where a built-in
    // site says "built-in".
    EXPECT_NE(r.out.find("\n" + page + "\tnovel\t新书网\t新书网\t2\t" + NovelFile() + "\n"), std::string::npos)
        << r.out;
    r = RunCli({ "--data-dir", dir.root(), "hosts" });
    EXPECT_NE(r.out.find("HostNovel=" + server.host() + "\n"), std::string::npos) << r.out;

    r = RunCli({ "--data-dir", dir.root(), "refresh", page, "1" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, testing::kNovelListUtf8);
    // The stored copy differs from what is printed: it is GBK with CRLF line ends, in a folder
    // named after the site and a file named after the list.
    EXPECT_EQ(GbkToUtf8(ReadWholeFile(dir.root() + "新书网/月榜.txt")),
        "『天书』   作者:【某人】\r\n『地书』   作者:【无名】\r\n");
    // The key is written in capitals to check that its case does not matter, and the stored list
    // has to print just as the refresh printed it.
    r = RunCli({ "--data-dir", dir.root(), "show", "NOVEL", "1" });
    EXPECT_EQ(r.out, testing::kNovelListUtf8);
}

// Without a site file the verbs that only name the sites build none or only the one
// they name; with one every site loads. Both see the built-in sites alike.
TEST_F(SiteFilesCli, TheVerbsThatNameSitesSeeTheBuiltInOnesAsWhenEverySiteLoads)
{
    // This data folder has no sites folder, so only the --sites option decides whether a site file
    // is in play. Both kinds of run share it, so their messages name the same paths and can be
    // compared whole.
    TempDir plain;
    const auto run = [&plain, this](bool withSiteFile, std::vector<std::string> verb) {
        // Each insert goes to the front, so the options end up before the verb: with a site file,
        // `show 6 3` runs as `--sites S --data-dir D show 6 3`.
        verb.insert(verb.begin(), { "--data-dir", plain.root() });
        if (withSiteFile)
            verb.insert(verb.begin(), { "--sites", dir.root() + "sites" });
        return RunCli(verb);
    };
    const auto builtIn = run(false, { "sites" });
    const auto every = run(true, { "sites" });
    ASSERT_EQ(builtIn.status, 0) << builtIn.err;
    ASSERT_EQ(every.status, 0) << every.err;
    // Added sites come last, so the shorter output has to be an exact prefix of the longer one.
    EXPECT_EQ(every.out.substr(0, builtIn.out.size()), builtIn.out);
    EXPECT_EQ(
        static_cast<size_t>(std::count(builtIn.out.begin(), builtIn.out.end(), '\n')), LoadSites({}).sites.size());
    EXPECT_NE(every.out.find("\tnovel\t"), std::string::npos) << every.out;

    // The site by key or page, wherever the verb's options stand; an index out of range.
    const std::vector<std::vector<std::string>> verbs = { { "show", "xs520", "0" }, { "show", "6", "3" },
        { "history", "--at", "2", "6", "0" }, { "history", "XS520", "11", "--last-good" }, { "history", "check" },
        { "show", "xs520", "12" }, { "find", "天地", "--format", "json" } };
    // Nothing has been stored in `plain`, so some of these verbs have nothing to show. The loop
    // asks only that both ways of loading give the same status, output and messages, whether the
    // verb succeeds or not.
    for (const auto& verb : verbs) {
        SCOPED_TRACE(verb[0] + " " + verb[1]);
        const auto fast = run(false, verb);
        const auto whole = run(true, verb);
        EXPECT_EQ(fast.status, whole.status);
        EXPECT_EQ(fast.out, whole.out);
        EXPECT_EQ(fast.err, whole.err);
    }
    // Equal results could still be equally wrong, so these two pin the content: page 6 leads to
    // the folder of xs520, and a key known only from a site file is unknown without it.
    EXPECT_NE(run(false, { "show", "6", "3" }).err.find("/小说520/"), std::string::npos);
    EXPECT_NE(run(false, { "show", "novel", "0" }).err.find("unknown site \"novel\""), std::string::npos);
}

TEST_F(SiteFilesCli, ABadFileIsNamedAndOnlyTheVerbsThatNeedItFail)
{
    // A second folder of site files, whose one file takes the key of a built-in site and breaks
    // the rule for folder names.
    TempDir other;
    WriteFileAtomic(other.root() + "xs520.toml", "[site]\nkey = \"xs520\"\nfolder = \"..\"\n");
    const std::vector<std::string> options = { "--data-dir", dir.root(), "--sites", other.root() };
    const auto run = [&options](std::vector<std::string> verb) {
        verb.insert(verb.begin(), options.begin(), options.end());
        return RunCli(verb);
    };
    auto r = run({ "sites" });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("6\txs520\t小说520\t小说520\t12\tbuilt-in\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
        "shuhai-cli: skipped " + other.root()
            + "xs520.toml:3:10: the folder \"..\" is not a safe single "
              "file name\n");
    // The novel site comes from the data folder, so --sites adds a folder to that one and does not
    // replace it.
    EXPECT_EQ(run({ "url", "novel", "0" }).status, 0);
    // The built-in xs520 is still listed, yet a verb that needs the site fails. It must not
    // quietly use the built-in definition when the user's own file for that key was skipped.
    r = run({ "url", "6", "0" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("the site file of \"xs520\" was skipped"), std::string::npos) << r.err;
}

TEST_F(SiteFilesCli, SiteCheckAndTryHelpTheAuthor)
{
    auto r = RunCli({ "site", "check", NovelFile() });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
        "key\tnovel\ncaption\t新书网\nfolder\t新书网\nlists\t2\n0\t总榜\thttp://novel.invalid/top/1.html\n"
        "1\t月榜\thttp://novel.invalid/top/2.html\n");

    const std::string page = dir.root() + "page.html";
    WriteFileAtomic(page, std::string(testing::kNovelPage));
    r = RunCli({ "site", "try", NovelFile(), "0", page, "--trace" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, testing::kNovelListUtf8);
    // The offset depends on the text of kNovelPage, so an edit to the start of that page changes
    // the number expected here.
    EXPECT_NE(r.err.find("row 0, step 0 (take title from \"<td class=\"t\">\"): found at 29"), std::string::npos)
        << r.err;

    // A changed page: the author's marker is gone, and the trace says where.
    WriteFileAtomic(page, "<table class=\"top\"><tr><td class=\"t\">x</td><td>y</td></tr></table>");
    // The first cell still has its marker, so step 0 succeeds; the second cell has lost its class,
    // so step 1 is the one reported.
    r = RunCli({ "site", "try", NovelFile(), "0", page, "--trace" });
    EXPECT_NE(r.err.find("row 0, step 1 (take author from \"<td class=\"a\">\"): not found"), std::string::npos)
        << r.err;

    const std::string bad = dir.root() + "bad.toml";
    WriteFileAtomic(bad, std::string(testing::kNovelSiteFile) + "[extra]\n");
    r = RunCli({ "site", "check", bad });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(bad + ":21:2: unknown key \"extra\" in the file\n"), std::string::npos) << r.err;
}

TEST_F(SiteFilesCli, SiteTryTracesAsManyRowsAsAsked)
{
    const std::string page = dir.root() + "page.html";
    WriteFileAtomic(page, std::string(testing::kNovelPage));
    auto r = RunCli({ "site", "try", NovelFile(), "0", page, "--trace=1" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("row 0, step 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("row 1,"), std::string::npos) << r.err;
    r = RunCli({ "site", "try", NovelFile(), "0", page, "--trace" });
    // The page does have a second row to trace, which shows that its absence above came from
    // --trace=1 and not from the page.
    EXPECT_NE(r.err.find("row 1, step 1"), std::string::npos) << r.err;
    // What the bounds leave out is said on stderr, by `parse` alike.
    std::string rows = "<table class=\"top\">";
    // One row more than the bound of 100000, the smallest page that makes the program leave
    // something out. Cutting the list is not a failure: the status stays 0 and stdout has one line
    // for each entry kept.
    for (int i = 0; i < 100001; ++i)
        rows += "<tr><td class=\"t\">t</td><td class=\"a\">a</td>";
    WriteFileAtomic(page, rows + "</table>");
    r = RunCli({ "site", "try", NovelFile(), "0", page });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "shuhai-cli: the list ends at 100000 entries; the rows after them are left out\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100000);
    r = RunCli({ "site", "try", NovelFile(), "0", page, "--trace=x" });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--trace=N needs a number of rows"), std::string::npos) << r.err;
}

// `site check` refuses what a sites folder would skip, at the key that breaks the rule,
// and reads nothing that is not a regular file.
TEST_F(SiteFilesCli, SiteCheckAppliesEveryRuleOfTheLoader)
{
    const std::string novel(testing::kNovelSiteFile);
    const auto withFolder
        = [&novel](const std::string& folder) { return With(novel, "host =", "folder = \"" + folder + "\"\nhost ="); };
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // run. The program has to look at the file type first.
    const std::string fifo = dir.root() + "fifo.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string text; // the file, when not `path`
        std::string path;
        std::string error;
    };
    // In the size case the filler is a TOML comment of 1 << 20 = 1048576 spaces, so the text stays
    // valid and only its size can be refused. Problems with a file as a whole are reported at 1:1,
    // those with a value where the value starts.
    const Case cases[] = {
        { "folder of a built-in site", withFolder("翠微居"), {}, ":5:10: the folder is also the folder of site cwj" },
        { "folder the program keeps", withFolder("demo"), {},
            ":5:10: the folder \"demo\" is a name the program keeps" },
        { "host setting of a built-in site", With(novel, "HostNovel", "HostCwj"), {},
            ":5:8: the host setting HostCwj is declared by site cwj" },
        { "larger than 1 MB", novel + "#" + std::string(1 << 20, ' ') + "\n", {},
            ":1:1: the file is larger than 1 MB" },
        { "FIFO", {}, fifo, ":1:1: a FIFO, not a site file" },
        { "device", {}, "/dev/zero", ":1:1: not a regular file, not a site file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path;
        if (path.empty()) {
            path = dir.root() + "check.toml";
            // The file lies beside the sites folder, not in it, so the program meets it only as
            // the argument of the verb.
            WriteFileAtomic(path, c.text);
        }
        const auto r = RunCli({ "--data-dir", dir.root(), "site", "check", path });
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(path + c.error), std::string::npos) << r.err;
    }
}

TEST_F(SiteFilesCli, TwoFilesOfOneKeyAreBothSkippedAndTheirHostLineIsAWarning)
{
    // With the same key in two files neither wins, as any choice would depend on the order of
    // reading. Each message names the other file, and 3:7 is the opening quote in `key = "novel"`.
    WriteFileAtomic(dir.root() + "sites/novel-copy.toml", std::string(testing::kNovelSiteFile));
    WriteFileAtomic(dir.root() + "hosts.ini", "HostNovel=127.0.0.1:1\n");
    auto r = RunCli({ "--data-dir", dir.root(), "sites" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("\tnovel\t"), std::string::npos) << r.out;
    const std::string skipped = "shuhai-cli: skipped " + dir.root()
        + "sites/novel-copy.toml:3:7: the site key novel is "
          "also the key of "
        + NovelFile() + "\n" + "shuhai-cli: skipped " + NovelFile() + ":3:7: the site key novel is also the key of "
        + dir.root() + "sites/novel-copy.toml\n";
    // The comparison is exact, so `sites` must not warn about the HostNovel line; the warning is
    // expected further down, from a `url` that succeeds.
    EXPECT_EQ(r.err, skipped);
    r = RunCli({ "--data-dir", dir.root(), "url", "novel", "0" });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, skipped + "shuhai-cli: the site file of \"novel\" was skipped (see above)\n");
    // The other sites keep their hosts; the line of the skipped site is named.
    r = RunCli({ "--data-dir", dir.root(), "url", "xs520", "0" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "http://www.xs520.com/Book/ShowBookTop.aspx?id=1\n");
    EXPECT_NE(
        r.err.find("warning: " + dir.root() + "hosts.ini:1: unknown host setting \"HostNovel\""), std::string::npos)
        << r.err;
}

TEST_F(SiteFilesCli, ASitesFolderThatIsNoFolderIsAnError)
{
    // Both pairs deduce to a string and a const char pointer although the literals differ in
    // length, which the braced list needs, as its elements must share one type.
    for (const auto& [folder, error] : { std::pair { dir.root() + "missing", "does not exist" },
             std::pair { NovelFile(), "is not a folder of site files" } }) {
        // A folder named by --sites has to exist, while a data folder without a sites folder is
        // accepted, as the runs on `plain` above show.
        const auto r = RunCli({ "--data-dir", dir.root(), "--sites", folder, "sites" });
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    }
}

// An html page: refreshed from its server, its links resolved against the address the
// list was fetched from; `site try --trace` says what each rule found.
TEST_F(SiteFilesCli, AnHtmlSiteRefreshesAndTracesItsRules)
{
    // No folder is given, so the lists are stored under the caption. Only the title is required:
    // an item without one is dropped, while a missing author or link leaves its place in the entry
    // empty.
    constexpr std::string_view kHtmlSite = R"([site]
key = "today"
caption = "今日书榜"
host = "HostToday"
default_host = "books.invalid"
encoding = "utf8"

[lists]
names = ["总榜"]
path = "/rank/all/"

[page]
kind = "html"
items = "ol > li"
fields = { title = "a", url = "a @href", author = ".au" }
required = ["title"]
entry = "『{title}』 作者:【{author}】 {url}"
)";
    // The three items differ on purpose: a relative link with an entity in the title, a link from
    // the root with no author, and an advertisement without a link, which therefore has no title.
    constexpr std::string_view kTodayPage = "<ol><li><a href=\"../b/1\">天书 &amp; 地书</a><i class=au>某人</i></li>"
                                            "<li><a href=\"/b/2\">无名书</a></li><li>广告</li></ol>";
    WriteFileAtomic(dir.root() + "sites/today.toml", std::string(kHtmlSite));
    LoopbackHttpServer server;
    server.http.Get("/rank/all/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(kTodayPage), "text/html; charset=utf-8");
    });
    server.Start();
    WriteFileAtomic(dir.root() + "hosts.ini", "HostToday=" + server.host() + "\n");
    // Against /rank/all/ the link ../b/1 becomes /rank/b/1, while /b/2 replaces the whole path.
    // The host is the one really fetched from, not default_host.
    const std::string list = "『天书 & 地书』 作者:【某人】 http://" + server.host()
        + "/rank/b/1\n『无名书』 作者:【】 http://" + server.host() + "/b/2\n";

    auto r = RunCli({ "--data-dir", dir.root(), "refresh", "today", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, list);
    EXPECT_EQ(GbkToUtf8(ReadWholeFile(dir.root() + "今日书榜/总榜.txt")),
        "『天书 & 地书』 作者:【某人】 http://" + server.host() + "/rank/b/1\r\n『无名书』 作者:【】 http://"
            + server.host() + "/b/2\r\n");

    const std::string page = dir.root() + "page.html";
    WriteFileAtomic(page, std::string(kTodayPage));
    // No data folder is passed here, so the HostToday line does not apply and the links resolve
    // against default_host.
    r = RunCli({ "site", "try", dir.root() + "sites/today.toml", "0", page, "--trace" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
        "『天书 & 地书』 作者:【某人】 http://books.invalid/rank/b/1\n『无名书』 作者:【】 http://books.invalid/b/2\n");
    // Items are counted before the required fields are checked, so 3 are found though 2 are
    // printed. They are numbered from 0, which makes the advertisement item 2.
    EXPECT_NE(r.err.find("items (descendant::ol/li): 3 found\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("item 1, author (.au): not found\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("item 2, title (a): not found\n"), std::string::npos) << r.err;
}

} // namespace
} // namespace shuhai
