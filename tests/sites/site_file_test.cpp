// The site-file loader: each fault a small file with its place and reason, the
// defaults of a new site, a mend of a built-in site, and the site folders.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/files.h"
#include "sites/site_file.h"
#include "sites/site_table.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;

// A new site with every required key and nothing more.
constexpr std::string_view kSiteHead = R"([site]
key = "novel"
caption = "新书网"
host = "HostNovel"
default_host = "novel.example"
)";
constexpr std::string_view kLists = R"(
[lists]
names = ["总榜", "月榜"]
path = "/top/{number}.html"
)";
constexpr std::string_view kPage = R"(
[page]
anchor = '<table>'
region_end = '</table>'
row = '<tr>'
steps = [
    { take = "title", from = '<td>', to = '</td>' },
    { take = "author", from = '<td>', to = '</td>' },
]
entry = "『{title}』   作者:【{author}】"
)";

std::string Valid()
{
    return std::string(kSiteHead) + std::string(kLists) + std::string(kPage);
}

// `text` with its first `from` replaced by `to`.
std::string With(std::string text, std::string_view from, std::string_view to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

SiteFileResult Load(const std::string& text)
{
    return LoadSiteFile(text, "novel.toml", [](std::string_view key) { return FindSite(key); });
}

struct BadFile {
    const char* what;
    std::string text;
    std::string error; // the start of the first error
};

TEST(SiteFile, EveryFaultIsNamedWithItsPlace)
{
    const std::string valid = Valid();
    const BadFile cases[] = {
        { "syntax", "[site\n", "novel.toml:1:6: " },
        { "unknown key", With(valid, "host =", "colour = 3\nhost ="),
            "novel.toml:4:1: unknown key \"colour\" in [site]" },
        { "unknown table", valid + "[extra]\n", "novel.toml:20:2: unknown key \"extra\" in the file" },
        { "wrong type", With(valid, "caption = \"新书网\"", "caption = 3"),
            "novel.toml:3:11: \"caption\" must be a string" },
        { "missing field", With(valid, "host = \"HostNovel\"\n", ""), "novel.toml:1:1: missing \"host\"" },
        { "pace out of bounds", With(valid, "host =", "max_per_host = 0\nhost ="),
            "novel.toml:4:16: \"max_per_host\" must lie from 1 to 16" },
        { "missing lists", std::string(kSiteHead) + std::string(kPage), "novel.toml:1:1: missing the lists" },
        { "missing page", std::string(kSiteHead) + std::string(kLists), "novel.toml:1:1: missing [page]" },
        { "two lists with one name", With(valid, "\"月榜\"]", "\"总榜\"]"),
            "novel.toml:8:16: two lists are named \"总榜\"" },
        { "marker without a stored form", With(valid, "'<tr>'", "'<tr>\xEE\x9E\x8D'"),
            "novel.toml:14:7: \"row\" holds \"\xEE\x9E\x8D\", which has no GBK or GB18030 form" },
        { "entry without the title", With(valid, "『{title}』", "{title}"),
            "novel.toml:19:9: \"entry\" must hold 『{title}』" },
        { "entry field no step takes", With(valid, "{author}", "{words}"),
            "novel.toml:19:9: \"entry\" names the field \"words\", which no step takes" },
        { "folder \"..\"", With(valid, "host =", "folder = \"..\"\nhost ="),
            "novel.toml:4:10: the folder \"..\" is not a safe single file name" },
        { "folder with a slash", With(valid, "host =", "folder = \"a/b\"\nhost ="),
            "novel.toml:4:10: the folder \"a/b\" is not a safe single file name" },
        { "empty folder", With(valid, "host =", "folder = \"\"\nhost ="),
            "novel.toml:4:10: the folder \"\" is not a safe" },
        { "list name \".\"", With(valid, "\"月榜\"]", "\".\"]"), "novel.toml:8:16: the list name \".\" is not a safe" },
        { "list name with a control byte", With(valid, "\"月榜\"]", "\"a\\u0001\"]"),
            "novel.toml:8:16: the list name \"a\x01\" is not a safe" },
        { "key \"all\"", With(valid, "\"novel\"", "\"ALL\""), "novel.toml:2:7: \"key\" must be 1 to 32 of" },
        { "key with a blank", With(valid, "\"novel\"", "\"no vel\""), "novel.toml:2:7: \"key\" must be 1 to 32 of" },
        { "bad default host", With(valid, "novel.example", "a.example/evil"),
            "novel.toml:5:16: \"a.example/evil\" is not a host or host:port" },
        { "path not from the host", With(valid, "\"/top/", "\"@evil/"),
            "novel.toml:9:8: \"path\" must start with \"/\"" },
        { "unknown encoding", With(valid, "host =", "encoding = \"latin1\"\nhost ="),
            "novel.toml:4:12: \"encoding\" must be" },
        { "step of two kinds", With(valid, "{ take = \"title\",", "{ skip = 'x', take = \"title\","),
            "novel.toml:16:5: a step holds one of" },
        { "growing replacement",
            With(valid, "to = '</td>' },\n    { take = \"author\"",
                "to = '</td>', replace = [['a', 'aa']] },\n    { take = \"author\""),
            "novel.toml:16:63: a replacement must be shorter" },
        { "unknown form", With(valid, "row = '<tr>'", "row = '<tr>'\nform = \"nope\""),
            "novel.toml:15:8: no built-in form" },
        { "list page not in the file", With(valid, "path = \"/top", "page = \"other\"\npath = \"/top"),
            "novel.toml:9:8: no [pages.other] in the file" },
        { "list host not declared", With(valid, "path = \"/top", "host = \"HostOther\"\npath = \"/top"),
            "novel.toml:1:1: a list uses the host setting HostOther" },
    };
    for (const BadFile& c : cases) {
        const SiteFileResult result = Load(c.text);
        EXPECT_FALSE(result.site.has_value()) << c.what;
        ASSERT_FALSE(result.errors.empty()) << c.what;
        EXPECT_EQ(result.errors.front().substr(0, c.error.size()), c.error) << c.what;
    }
}

TEST(SiteFile, ANewSiteTakesTheDefaults)
{
    const SiteFileResult result = Load(Valid());
    ASSERT_TRUE(result.site) << result.errors.front();
    const Site& site = *result.site;
    EXPECT_EQ(site.caption, G("新书网"));
    EXPECT_EQ(site.folder, site.caption);
    EXPECT_EQ(site.route, PageRoute::Gbk);
    EXPECT_EQ(site.leftWidth, 145);
    EXPECT_EQ(site.pace.maxPerHost, 2);
    EXPECT_EQ(site.pace.minInterval, std::chrono::milliseconds(500));
    EXPECT_EQ(site.source, "novel.toml");
    EXPECT_EQ(site.lists, (std::vector<std::string> { G("总榜"), G("月榜") }));
    const HostTable hosts(site.hosts);
    EXPECT_EQ(site.address(1, hosts), "http://novel.example/top/2.html");
    // The anchor search starts at 0; every missing marker gives "没有".
    EXPECT_EQ(site.parse("<table><tr><td>A</td><td>B</td></tr></table>", 0), (BookList { G("『A』   作者:【B】") }));
    EXPECT_EQ(site.parse("<tr><td>A</td>", 0), BookList { std::string(kNoneEntry) });
    EXPECT_EQ(site.parse("<table></table><tr>", 0), BookList { std::string(kNoneEntry) });
}

TEST(SiteFile, StepKindsCutReplaceStripAndTheCellOfTwoForms)
{
    const std::string text = With(Valid(), "    { take = \"author\", from = '<td>', to = '</td>' },",
        "    { skip = '<td', plus = 1 },\n"
        "    { take = \"author\", from = '<a>', to = '</a>', before = '</td>', else_from = '>', else_to = '</td>' },\n"
        "    { advance = 2 },\n"
        "    { take = \"date\", from = '<td>', to = '</td>', cut_at = '&', replace = [['--', '-']], strip_blanks = "
        "true },");
    const SiteFileResult result = Load(With(text, "{author}】", "{author}】{date}"));
    ASSERT_TRUE(result.site) << result.errors.front();
    const std::string page = "<table>"
                             "<tr><td>A</td><td><a>Link</a></td>?\?<td>2009 -- 1&nbsp;</td>"
                             "<tr><td>B</td><td>Plain</td>?\?<td>x</td>"
                             "</table>";
    EXPECT_EQ(
        result.site->parse(page, 0), (BookList { G("『A』   作者:【Link】2009-1"), G("『B』   作者:【Plain】x") }));
}

TEST(SiteFile, AMendKeepsWhatItLeavesOut)
{
    // New markers for 小说520's page; caption, folder, host and lists stay.
    const std::string mend = R"([site]
key = "XS520"

[page]
anchor = '<ol>'
row = '<li>'
steps = [{ take = "title", from = '<b>', to = '</b>' }]
entry = "『{title}』"
)";
    const SiteFileResult result = Load(mend);
    ASSERT_TRUE(result.site) << result.errors.front();
    const Site& builtIn = *FindSite("xs520");
    const Site& site = *result.site;
    EXPECT_EQ(site.key, "XS520");
    EXPECT_EQ(site.caption, builtIn.caption);
    EXPECT_EQ(site.folder, builtIn.folder);
    EXPECT_EQ(site.lists, builtIn.lists);
    EXPECT_EQ(site.tabSheetName, "TabSheet9");
    const HostTable hosts = DefaultHosts();
    EXPECT_EQ(site.address(3, hosts), builtIn.address(3, hosts));
    EXPECT_EQ(site.parse("<ol><li><b>T</b></li>", 0), (BookList { G("『T』") }));
}

class SiteFolders : public ::testing::Test {
protected:
    void Write(const std::string& folder, const std::string& name, const std::string& text)
    {
        MakeFolders(dir.root() + folder);
        WriteFileAtomic(dir.root() + folder + "/" + name, text);
    }
    std::string Folder(const std::string& name) const { return dir.root() + name; }

    TempDir dir;
};

TEST_F(SiteFolders, ANewSiteComesAfterTheBuiltInOnesAndAMendReplacesInPlace)
{
    Write("a", "novel.toml", Valid());
    Write("b", "xs520.toml", "[site]\nkey = \"xs520\"\ncaption = \"小说520新\"\n");
    const SiteRegistry registry = LoadSites({ Folder("a"), Folder("b") });
    ASSERT_TRUE(registry.skipped.empty()) << registry.skipped.front();
    ASSERT_EQ(registry.sites.size(), 13u);
    EXPECT_EQ(registry.sites[12].key, "novel");
    EXPECT_EQ(registry.sites[12].page, 13);
    EXPECT_EQ(registry.sites[12].tabSheetName, "TabSheet_novel");
    EXPECT_EQ(registry.sites[12].splitterName, "Splitter_novel");
    EXPECT_EQ(registry.sites[5].key, "xs520");
    EXPECT_EQ(registry.sites[5].caption, G("小说520新"));
    EXPECT_EQ(registry.sites[5].folder, G("小说520"));
    EXPECT_EQ(registry.sites[5].source, Folder("b") + "/xs520.toml");
}

TEST_F(SiteFolders, BadFilesAreSkippedAndNamedAndTheBuiltInSitesStay)
{
    Write("a", "1-bad.toml", With(Valid(), "[page]", "[paeg]"));
    Write("a", "2-mend.toml", "[site]\nkey = \"cwj\"\nfolder = \"/\"\n");
    Write("a", "3-novel.toml", Valid());
    Write("a", "4-twin.toml", With(Valid(), "HostNovel", "HostTwin"));
    Write("a", "5-same-folder.toml", With(With(Valid(), "\"novel\"", "\"other\""), "HostNovel", "HostOther"));
    Write("a", "6-program-host.toml", With(With(Valid(), "\"novel\"", "\"third\""), "HostNovel", "HostForum"));
    Write("a", "7-tmp-folder.toml",
        With(With(With(Valid(), "\"novel\"", "\"fourth\""), "HostNovel", "HostFourth"),
            "host =", "folder = \"tmp\"\nhost ="));
    Write("a", "notes.txt", "not a site file");
    const SiteRegistry registry = LoadSites({ Folder("a") });
    ASSERT_EQ(registry.sites.size(), 13u);
    EXPECT_EQ(registry.sites[6].folder, G("翠微居"));
    const std::string a = Folder("a") + "/";
    ASSERT_EQ(registry.skipped.size(), 7u) << ::testing::PrintToString(registry.skipped);
    EXPECT_EQ(registry.skipped[0], a + "1-bad.toml:11:2: unknown key \"paeg\" in the file");
    EXPECT_EQ(registry.skipped[1], a + "1-bad.toml:1:1: missing [page]");
    EXPECT_EQ(registry.skipped[2].rfind(a + "2-mend.toml:3:10: the folder \"/\" is not a safe", 0), 0u)
        << registry.skipped[2];
    EXPECT_EQ(registry.skipped[3], a + "4-twin.toml:1:1: the site key novel is also the key of " + a + "3-novel.toml");
    EXPECT_EQ(registry.skipped[4], a + "5-same-folder.toml:1:1: the folder is also the folder of site novel");
    EXPECT_EQ(registry.skipped[5], a + "6-program-host.toml:1:1: the host setting HostForum is the program's own");
    EXPECT_EQ(registry.skipped[6], a + "7-tmp-folder.toml:1:1: the folder tmp is the program's own");
    EXPECT_EQ(registry.skippedKeys, (std::vector<std::string> { "novel", "cwj", "novel", "other", "third", "fourth" }));
}

// Every site and list of the table: names unique within a site and safe as file
// names, folders unique, every address built from its host setting.
TEST(SiteTable, EveryNameIsSafeAndUniqueAndEveryAddressBuilds)
{
    const HostTable hosts = DefaultHosts();
    std::vector<std::string> folders;
    for (const Site& site : SiteTab()) {
        EXPECT_TRUE(IsSafeFileName(site.folder)) << site.key;
        folders.push_back(site.folder);
        EXPECT_EQ(site.lists.size(), site.sources.size()) << site.key;
        std::vector<std::string> names = site.lists;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << site.key;
        for (size_t i = 0; i < site.lists.size(); ++i) {
            EXPECT_TRUE(IsSafeFileName(site.lists[i])) << site.key << " " << i;
            const std::string address = site.address(static_cast<int>(i), hosts);
            EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
            EXPECT_EQ(address.find_first_of(" \r\n\t"), std::string::npos) << address;
        }
    }
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
}

} // namespace
} // namespace shuhai
