// The site-file loader: each fault a small file with its place and reason, the
// defaults of a new site, a mend of a built-in site, and the site folders.
#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "scan/files.h"
#include "sites/reasons_chinese.h"
#include "sites/site_file.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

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
    // A needle that is not there fails the test here, and the replace below then throws because
    // its position is out of range. A case can't quietly run on an unchanged text after the
    // templates above were edited.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

std::string Repeat(std::string_view text, size_t times)
{
    // Counts copies, not bytes: 84 copies of a three-byte character give 252 bytes. Tests of byte
    // bounds have to work out the product themselves.
    std::string repeated;
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// `count` list names "0", "1", ... as a TOML array's items.
std::string ManyNames(size_t count)
{
    // No brackets are added, so a caller can append further items before closing the array, as the
    // test with a second "7" does. The numbers make all the names differ, so a long array brings
    // no error about duplicates by itself.
    std::string names;
    for (size_t i = 0; i < count; ++i)
        names += (i ? ", \"" : "\"") + std::to_string(i) + "\"";
    return names;
}

// The name given here is only the prefix of the error places; no file is read. The lookup hands
// the loader the built-in sites, which is how a file whose key is a built-in one can take over
// what it leaves out, while the key `novel` stands for a new site.
SiteFileResult Load(const std::string& text)
{
    return LoadSiteFile(text, "novel.toml", [](std::string_view key) { return BuiltIns().Find(key); });
}

struct BadFile {
    // Says which case failed, and the check of the Chinese wording also tells the syntax case by
    // this text, so renaming that one changes what is checked.
    const char* what;
    std::string text;
    // Compared as a prefix, so a case may stop before the end of a long message. The place at its
    // start is always part of the comparison.
    std::string error; // the start of the first error
};

// Each case takes a file that loads and makes one edit, then expects no site and a first error
// with the exact place of that edit. Later errors may follow the first; they are only checked for
// their Chinese wording.
TEST(SiteFile, EveryFaultIsNamedWithItsPlace)
{
    const std::string valid = Valid();
    // Columns count from 1 and in characters, not bytes. In `names = ["总榜", "月榜"]` the second name
    // opens at column 16, while its byte offset would give 20. An error about a value points at
    // the value, one about an unknown key at the key, and one about something missing at the start
    // of the table that lacks it, or at 1:1 for the whole file.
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
        { "unknown scope", With(valid, "row = '<tr>'", "row = '<tr>'\nscope = \"page\""),
            "novel.toml:15:9: \"scope\" must be \"row\" or \"cursor\"" },
        { "unknown decoding", With(valid, "to = '</td>' },", "to = '</td>', decode = \"url\" },"),
            "novel.toml:16:61: \"decode\" must be \"entities\" or \"none\"" },
        { "trim not a truth value", With(valid, "row = '<tr>'", "row = '<tr>'\ntrim = \"yes\""),
            "novel.toml:15:8: \"trim\" must be true or false" },
        { "scope on a skip",
            With(valid, "{ take = \"title\",", "{ skip = '<td>', scope = \"row\" },\n{ take = \"title\","),
            "novel.toml:16:22: unknown key \"scope\" in a skip step" },
        { "list host not declared", With(valid, "path = \"/top", "host = \"HostOther\"\npath = \"/top"),
            "novel.toml:1:1: a list uses the host setting HostOther" },
        { "unknown scheme", With(valid, "host =", "scheme = \"ftp\"\nhost ="),
            "novel.toml:4:10: \"scheme\" must be \"http\" or \"https\"" },
        { "unknown scheme of a list", With(valid, "path = \"/top", "scheme = \"gopher\"\npath = \"/top"),
            "novel.toml:9:10: \"scheme\" must be" },
        { "unknown method", With(valid, "host =", "method = \"PUT\"\nhost ="),
            "novel.toml:4:10: \"method\" must be \"GET\" or \"POST\"" },
        { "body of a GET", With(valid, "path = \"/top", "body = \"page=1\"\npath = \"/top"),
            "novel.toml:9:8: \"body\" needs method = \"POST\"" },
        { "content type of a GET", With(valid, "host =", "content_type = \"text/plain\"\nhost ="),
            "novel.toml:4:16: \"content_type\" needs method = \"POST\"" },
        { "content type with a line break",
            With(valid, "host =", "method = \"POST\"\ncontent_type = \"text/plain\\r\\nX: 1\"\nhost ="),
            "novel.toml:5:16: \"content_type\" must not hold CR, LF or NUL" },
        { "compressed not a boolean", With(valid, "host =", "compressed = \"yes\"\nhost ="),
            "novel.toml:4:14: \"compressed\" must be true or false" },
        { "headers not a table", With(valid, "host =", "headers = \"Referer: x\"\nhost ="),
            "novel.toml:4:11: \"headers\" must be a table" },
        { "header name with a blank", With(valid, "host =", "headers = { \"Bad Name\" = \"x\" }\nhost ="),
            "novel.toml:4:13: \"Bad Name\" is not a header name" },
        { "header the transfer owns", With(valid, "path = \"/top", "headers = { host = \"x\" }\npath = \"/top"),
            "novel.toml:9:13: no header host in \"headers\": the transfer sets Host itself" },
        { "a cookie in the site file", With(valid, "host =", "headers = { Cookie = \"sid=1\" }\nhost ="),
            "novel.toml:4:13: no header Cookie in \"headers\": cookies go into" },
        { "Accept-Encoding by hand", With(valid, "host =", "headers = { Accept-Encoding = \"gzip\" }\nhost ="),
            "novel.toml:4:13: no header Accept-Encoding in \"headers\": ask for a compressed answer" },
        { "header value with a line break", With(valid, "host =", "headers = { Referer = \"a\\nHost: b\" }\nhost ="),
            "novel.toml:4:23: the header Referer must be a string without CR, LF or NUL" },
        { "header value with NUL", With(valid, "host =", "headers = { Referer = \"a\\u0000\" }\nhost ="),
            "novel.toml:4:23: the header Referer must be a string without" },
        { "header value not a string", With(valid, "host =", "headers = { Referer = 1 }\nhost ="),
            "novel.toml:4:23: the header Referer must be a string" },
        { "header named twice", With(valid, "host =", "headers = { Referer = \"a\", referer = \"b\" }\nhost ="),
            "novel.toml:4:28: the header referer is named twice" },
        { "key of digits only", With(valid, "\"novel\"", "\"1\""), "novel.toml:2:7: \"key\" must not be digits only" },
        { "unknown placeholder", With(valid, "{number}", "{pages}"),
            "novel.toml:9:14: \"path\" holds \"{pages}\", which is none of {index}, {number}, {page}" },
        { "pages without {page}", With(valid, "path = \"/top", "max_pages = 3\npath = \"/top"),
            "novel.toml:9:13: \"max_pages\" needs {page} in the list's \"path\" or \"body\"" },
        { "too many pages", With(valid, "{number}.html\"", "{number}-{page}.html\"\nmax_pages = 101"),
            "novel.toml:10:13: \"max_pages\" must lie from 1 to 100" },
        { "first page not a number", With(valid, "path = \"/top", "first_page = \"1\"\npath = \"/top"),
            "novel.toml:9:14: \"first_page\" must be an integer" },
        { "pages of the whole site", With(valid, "host =", "max_pages = 2\nhost ="),
            "novel.toml:4:1: unknown key \"max_pages\" in [site]" },
        { "placeholder in another case", With(valid, "/top/{number}", "/t/{index}/{Number}"),
            "novel.toml:9:20: \"path\" holds \"{Number}\"" },
        { "lone brace in the path", With(valid, "{number}.html", "{number}.html?a={"),
            "novel.toml:9:30: \"path\" holds \"{\"" },
        { "lone brace in the entry", With(valid, "【{author}】", "【{author"),
            "novel.toml:19:9: \"entry\" has a \"{\" without its \"}\"" },
        { "folder name too long", With(valid, "host =", "folder = \"" + std::string(256, 'f') + "\"\nhost ="),
            "novel.toml:4:10: the folder name is 256 bytes as UTF-8, more than 255" },
        // 84 characters of three UTF-8 bytes and ".txt": 256 bytes on disk.
        { "list file name too long", With(valid, "\"月榜\"]", "\"" + Repeat("月", 84) + "\"]"),
            "novel.toml:8:16: the list's file name is 256 bytes as UTF-8, more than 255" },
        { "too many lists", With(valid, "names = [\"总榜\", \"月榜\"]", "names = [" + ManyNames(10001) + "]"),
            "novel.toml:8:" },
        { "sections not tables", With(valid, "region_end = '</table>'", "sections = ['<table>']"),
            "novel.toml:13:12: \"sections\" must be an array of tables" },
        { "section without its end", With(valid, "region_end = '</table>'", "sections = [{ from = '<table>' }]"),
            "novel.toml:13:13: missing \"to\"" },
        { "unknown key in a section",
            With(valid, "region_end = '</table>'", "sections = [{ name = 'x', from = 'a', to = 'b' }]"),
            "novel.toml:13:15: unknown key \"name\" in a section" },
        { "header line with a line break",
            With(valid, "region_end = '</table>'", "sections = [{ header = [\"a\\nb\"], from = 'a', to = 'b' }]"),
            "novel.toml:13:25: a header line is neither empty nor holds a line break" },
        { "header not an array",
            With(valid, "region_end = '</table>'", "sections = [{ header = \"a\", from = 'a', to = 'b' }]"),
            "novel.toml:13:24: \"header\" must be an array of lines" },
        { "quoted not an array",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }", "{ quoted = 'title', from = \",'\" }"),
            "novel.toml:16:16: \"quoted\" must be an array of 1 to 64 field names or \"\"" },
        { "quoted without arguments",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }", "{ quoted = [], from = \",'\" }"),
            "novel.toml:16:16: \"quoted\" must be an array of 1 to 64" },
        { "quoted naming no field",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }", "{ quoted = ['', ''], from = \",'\" }"),
            "novel.toml:16:16: \"quoted\" must name at least one field" },
        { "quoted bad field name",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }",
                "{ quoted = ['', 'Title'], from = \",'\" }"),
            "novel.toml:16:21: a field name is lower-case" },
        { "quoted run not opened by a quote",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }", "{ quoted = ['title'], from = ',' }"),
            "novel.toml:16:34: \"from\" of a quoted step must end with the quote" },
        { "quoted without its marker",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }", "{ quoted = ['title'] }"),
            "novel.toml:16:5: missing \"from\"" },
        { "quoted with a take's key",
            With(valid, "{ take = \"title\", from = '<td>', to = '</td>' }",
                "{ quoted = ['title'], from = \",'\", to = \"'\" }"),
            "novel.toml:16:40: unknown key \"to\" in a quoted step" },
        { "region end beside sections",
            With(valid, "row = '<tr>'", "row = '<tr>'\nsections = [{ from = 'a', to = 'b' }]"),
            "novel.toml:13:14: a page with \"sections\" has no \"region_end\"" },
    };
    const std::string html = std::string(kSiteHead) + std::string(kLists) + R"(
[page]
kind = "html"
items = "ul.top > li"
fields = { title = "h4 > a", url = "h4 > a @href" }
required = ["title"]
entry = "『{title}』 {url}"
)";
    std::string json = With(With(html, "kind = \"html\"", "kind = \"json\"\njsonp = true"),
        "{ title = \"h4 > a\", url = \"h4 > a @href\" }", "{ title = \"bookName\", url = \"links[0].href\" }");
    json = With(json, "ul.top > li", "data.list");
    // Both bases must load before they are spoiled. Otherwise a case could fail for a fault of the
    // base and not for its own edit. The streamed message is evaluated only when the assertion
    // fails, so an empty error list is not touched on success.
    ASSERT_TRUE(Load(html).site) << Load(html).errors.front();
    ASSERT_TRUE(Load(json).site) << Load(json).errors.front();
    // A fault inside a selector or path is placed at the character where it goes wrong, not at the
    // start of the string. With `items = "ul.top >> li"` the text begins at column 10 and goes
    // wrong at its character 9, which gives column 18. In `data..list` character 6 gives column 15
    // in the same way.
    const BadFile kinds[] = {
        { "unknown kind", With(html, "\"html\"", "\"xml\""), "novel.toml:12:8: \"kind\" must be \"markers\"" },
        { "a marker key in an html page", With(html, "items =", "row = '<li>'\nitems ="),
            "novel.toml:13:1: unknown key \"row\" in [page] of kind html" },
        { "jsonp in an html page", With(html, "items =", "jsonp = true\nitems ="),
            "novel.toml:13:1: unknown key \"jsonp\" in [page] of kind html" },
        { "missing items", With(html, "items = \"ul.top > li\"\n", ""), "novel.toml:11:1: missing \"items\"" },
        { "missing fields", With(html, "fields = { title = \"h4 > a\", url = \"h4 > a @href\" }\n", ""),
            "novel.toml:11:1: missing \"fields\"" },
        { "bad items selector", With(html, "ul.top > li", "ul.top >> li"),
            "novel.toml:13:18: the selector \"ul.top >> li\" goes wrong at character 9: \">\" cannot start" },
        { "bad field selector", With(html, "\"h4 > a\",", "\"h4 > a:hover\","),
            "novel.toml:14:27: the selector of \"title\" \"h4 > a:hover\" goes wrong at character 7: \":hover\"" },
        { "bad attribute", With(html, "@href", "@hr ef"), "novel.toml:14:36: \"url\": \"hr ef\" is no attribute name" },
        { "field rule not a string", With(html, "title = \"h4 > a\"", "title = 4"),
            "novel.toml:14:20: the rule of \"title\" must be a string" },
        { "field name", With(html, "title = \"h4 > a\", url", "title = \"h4 > a\", Url"),
            "novel.toml:14:30: a field name is lower-case" },
        { "required field not given", With(html, "[\"title\"]", "[\"author\"]"),
            "novel.toml:15:13: \"required\" names the field \"author\"" },
        { "required not names", With(html, "[\"title\"]", "\"title\""),
            "novel.toml:15:12: \"required\" must be an array of field names" },
        { "entry field not given", With(html, "{url}", "{rank}"),
            "novel.toml:16:9: \"entry\" names the field \"rank\"" },
        { "bad items path", With(json, "data.list", "data..list"),
            "novel.toml:14:15: the path \"data..list\" goes wrong at character 6: a member name or \"*\"" },
        { "bad field path", With(json, "links[0].href", "links[x].href"),
            "novel.toml:15:44: the path of \"url\" \"links[x].href\" goes wrong at character 6: an index or" },
        { "path ending in a dot", With(json, "\"bookName\"", "\"book.\""),
            "novel.toml:15:26: the path of \"title\" \"book.\" goes wrong at character 6" },
        { "jsonp not a truth value", With(json, "jsonp = true", "jsonp = 1"),
            "novel.toml:13:9: \"jsonp\" must be true or false" },
    };
    // The two arrays differ in length and so in type; as spans they can share one loop. The spans
    // only point at the arrays, which outlive the loop.
    for (const auto& table : { std::span<const BadFile>(kinds), std::span<const BadFile>(cases) }) {
        for (const BadFile& c : table) {
            const SiteFileResult result = Load(c.text);
            // A file with a fault must yield no site at all, not one with the bad key left out.
            // This check lets the loop go on, so one run reports every such case.
            EXPECT_FALSE(result.site.has_value()) << c.what;
            // Has to stop the test when there are no errors, because the next line reads the first
            // one.
            ASSERT_FALSE(result.errors.empty()) << c.what;
            // An error shorter than the expected start gives a shorter string and so a mismatch,
            // with no risk of reading past its end.
            EXPECT_EQ(result.errors.front().substr(0, c.error.size()), c.error) << c.what;
            // The window says each in Chinese; only the TOML parser's own words stay as they are.
            const bool parsed = std::string_view(c.what) != "syntax";
            // All the errors of a file are checked here, not just the first. Each must be free of
            // the fallback word, except in the syntax case, where each must have it. A new loader
            // message without a translation therefore fails here.
            for (const std::string& error : result.errors)
                EXPECT_EQ(SkippedLineInChinese(error).find("有误：") == std::string::npos, parsed) << error;
        }
    }
}

// The list folders share the data folder with the program's own files, so a site named after one
// of them would collide with it. The names include the side files of the history and another
// letter case, `DEMO`.
TEST(SiteFile, AFolderMayNotBeWhatTheProgramKeepsInTheDataFolder)
{
    for (const char* folder : { "history.sqlite", "history.sqlite-wal", "history.sqlite.damaged-1", "window.ini",
             "hosts.ini", "path.txt", "demo", "DEMO", "tmp", "sites", "cookies", "feeds", "follows.toml", "lists.lock",
             "shuhai", "shuhai-cli", "shuhai-build-folder", "CMakeFiles" }) {
        const SiteFileResult result = Load(With(Valid(), "host =", "folder = \"" + std::string(folder) + "\"\nhost ="));
        // Exactly one error is wanted: the name is a fine file name otherwise, so only the
        // reserved name may be reported. The stop also guards the read of the first error below.
        ASSERT_EQ(result.errors.size(), 1u) << folder;
        EXPECT_EQ(result.errors.front(),
            "novel.toml:4:10: the folder \"" + std::string(folder)
                + "\" is a name the program keeps in the data folder");
    }
    // A caption is the folder of a new site unless it names one.
    const SiteFileResult caption = Load(With(Valid(), "\"新书网\"", "\"demo\""));
    ASSERT_FALSE(caption.errors.empty());
    EXPECT_EQ(
        caption.errors.front(), "novel.toml:3:11: the folder \"demo\" is a name the program keeps in the data folder");
    // A name that merely begins with a reserved one is allowed, so the check must not treat `demo`
    // as a prefix.
    EXPECT_TRUE(Load(With(Valid(), "host =", "folder = \"demos\"\nhost =")).site);
}

// The accepting side of the bounds whose refusing side is in the fault table: 255 bytes for a
// folder against 256 there, and 10000 lists against 10001. Together they pin each limit to one
// value.
TEST(SiteFile, NamesUpToTheBoundLoadAndAListsNamesAreCheckedOnce)
{
    const std::string longest = Repeat("f", 255);
    const SiteFileResult folder = Load(With(Valid(), "host =", "folder = \"" + longest + "\"\nhost ="));
    ASSERT_TRUE(folder.site) << folder.errors.front();
    // 251 bytes and ".txt"; and as many lists as a site may have.
    const SiteFileResult list = Load(With(Valid(), "\"月榜\"]", "\"" + Repeat("n", 251) + "\"]"));
    ASSERT_TRUE(list.site) << list.errors.front();
    const SiteFileResult many
        = Load(With(Valid(), "names = [\"总榜\", \"月榜\"]", "names = [" + ManyNames(10000) + "]"));
    ASSERT_TRUE(many.site) << many.errors.front();
    EXPECT_EQ(many.site->lists.size(), 10000u);
    // The first 3000 names run from "0" to "2999", so the extra "7" is the one duplicate, far from
    // its twin. A check that compared neighbours alone would miss it.
    const SiteFileResult twins
        = Load(With(Valid(), "names = [\"总榜\", \"月榜\"]", "names = [" + ManyNames(3000) + ", \"7\"]"));
    // One repeated name must give one error, not one for each of the two places or for each
    // comparison.
    ASSERT_EQ(twins.errors.size(), 1u);
    EXPECT_NE(twins.errors.front().find("two lists are named \"7\""), std::string::npos) << twins.errors.front();
}

// The entries of `page` for list 0 of `site`, with what the parse had to say.
struct Parsed {
    BookList entries;
    // Remarks on a parse that still gave a list, such as an entry that was cut. They are no
    // errors: the entries stand beside them.
    std::vector<std::string> notes;
};

Parsed ParseWithNotes(const Site& site, std::string_view page)
{
    Parsed parsed;
    // The sink fills `parsed.entries` in place, so `parsed` must outlive it. Its notes are taken
    // after the parse, when the counts they report are complete.
    ListSink sink(parsed.entries);
    site.parse(page, 0, sink);
    parsed.notes = sink.notes();
    return parsed;
}

TEST(SiteFile, AnEntryAndAListStayWithinTheirBounds)
{
    // A template repeating a field 64 times, over a field of 1 300 two-byte characters.
    const SiteFileResult result = Load(With(Valid(), "【{author}】", "【{author}】" + Repeat("{title}", 64)));
    // The template itself is accepted although it repeats one field 64 times. The bound applies to
    // the finished entry, when the length of the field is known.
    ASSERT_TRUE(result.site) << result.errors.front();
    const std::string title = Repeat(G("书"), 1300);
    const Parsed one = ParseWithNotes(*result.site, "<table><tr><td>" + title + "</td><td>A</td></tr></table>");
    ASSERT_EQ(one.entries.size(), 1u);
    const std::string& entry = one.entries.front();
    // Cut between characters: the part before the repeats has an odd length, so the last
    // whole "书" ends one byte before the bound.
    EXPECT_EQ(entry.size(), kMaxEntryBytes - 1);
    // The uncut entry, built by hand. The result must be a prefix of it byte for byte, so the cut
    // may drop only the tail and not touch the fields before it.
    const std::string whole = G("『") + title + G("』   作者:【A】") + Repeat(title, 64);
    EXPECT_EQ(entry, whole.substr(0, entry.size()));
    EXPECT_EQ(one.notes, std::vector<std::string> { "1 entry was longer than 64 KB and was cut there" });

    // Five rows more than the bound, so the list has to stop with rows still waiting. The rows
    // carry no `</tr>`, which this site's markers don't use.
    std::string rows = "<table>";
    for (size_t i = 0; i < kMaxListEntries + 5; ++i)
        rows += "<tr><td>t</td><td>a</td>";
    // The loaded site is a temporary that lives until the end of this statement. That is enough,
    // since the entries and notes come back by value and don't refer to it.
    const Parsed many = ParseWithNotes(*Load(Valid()).site, rows + "</table>");
    EXPECT_EQ(many.entries.size(), kMaxListEntries);
    EXPECT_EQ(
        many.notes, std::vector<std::string> { "the list ends at 100000 entries; the rows after them are left out" });
    // A list within the bounds must leave no notes, or each ordinary refresh would come with a
    // remark.
    EXPECT_TRUE(ParseWithNotes(*Load(Valid()).site, "<table><tr><td>t</td><td>a</td></table>").notes.empty());
}

// Whatever Valid() leaves out must get a usable value here. These values are what existing site
// files rely on when they don't set a key, so a change to one changes how those sites behave.
TEST(SiteFile, ANewSiteTakesTheDefaults)
{
    const SiteFileResult result = Load(Valid());
    ASSERT_TRUE(result.site) << result.errors.front();
    const Site& site = *result.site;
    // The file is UTF-8 but the loaded site holds its names in the stored GBK form, so they are
    // compared through G(). The folder and the list names below follow the same rule.
    EXPECT_EQ(site.caption, G("新书网"));
    EXPECT_EQ(site.folder, site.caption);
    EXPECT_EQ(site.route, PageRoute::Gbk);
    EXPECT_EQ(site.leftWidth, 145);
    EXPECT_EQ(site.pace.maxPerHost, 2);
    EXPECT_EQ(site.pace.minInterval, std::chrono::milliseconds(500));
    EXPECT_EQ(site.source, "novel.toml");
    EXPECT_EQ(site.lists, (std::vector<std::string> { G("总榜"), G("月榜") }));
    const HostTable hosts(site.hosts);
    // Lists are counted from 0 in the code while `{number}` counts from 1, so list 1 asks for
    // `/top/2.html`.
    EXPECT_EQ(site.address(1, hosts), "http://novel.example/top/2.html");
    // The anchor search starts at 0; every missing marker gives "没有".
    EXPECT_EQ(site.parse("<table><tr><td>A</td><td>B</td></tr></table>", 0), (BookList { G("『A』   作者:【B】") }));
    // No `<table>` here, so the row is not read although its `<tr>` is there. In the next case the
    // anchor is found, but the only `<tr>` stands after `</table>` and so outside the region.
    EXPECT_EQ(site.parse("<tr><td>A</td>", 0), BookList { std::string(kNoneEntry) });
    EXPECT_EQ(site.parse("<table></table><tr>", 0), BookList { std::string(kNoneEntry) });
}

// Site and list both set a scheme and a Referer, with different values, so the test shows which
// one wins. The method, body and content type come from the list alone, and `compressed` from the
// site alone.
TEST(SiteFile, AListsRequestKeysGoOverTheSites)
{
    const std::string head = With(std::string(kSiteHead), "host =",
        "scheme = \"https\"\ncompressed = true\n"
        "headers = { Referer = \"https://novel.example/\", Accept-Language = \"zh-CN\" }\nhost =");
    // A `[[list]]` block describes a single list with its own request keys; here it takes the
    // place of the shared `[lists]` table.
    const std::string list = R"(
[[list]]
name = "接口"
path = "/api/rank"
scheme = "http"
method = "POST"
body = "type=hot"
content_type = "application/json"
headers = { referer = "http://novel.example/" }
)";
    const std::string text = head + list + std::string(kPage);
    const SiteFileResult result = Load(text);
    ASSERT_TRUE(result.site) << result.errors.front();
    const Site& site = *result.site;
    const HostTable hosts(site.hosts);
    EXPECT_EQ(site.address(0, hosts), "http://novel.example/api/rank");
    // The options are those of one list, already merged with the site's. Keys the list doesn't
    // give, such as `compressed`, come through from the site.
    const RequestOptions options = site.requestOptions(0);
    EXPECT_EQ(options.method, HttpMethod::Post);
    EXPECT_EQ(options.body, "type=hot");
    EXPECT_EQ(options.contentType, "application/json");
    EXPECT_EQ(options.compressed, true);
    // Header names are matched without regard to case: the list's `referer` replaces the site's
    // `Referer` and keeps its own spelling, so the request doesn't carry the header twice.
    // `Accept-Language`, which the list doesn't name, stays.
    EXPECT_EQ(
        options.headers, (RequestHeaders { { "Accept-Language", "zh-CN" }, { "referer", "http://novel.example/" } }));

    // With no scheme in the lists the site's applies to the address. The method stays unset when
    // nobody gave one, which keeps "not said" apart from an explicit GET.
    const SiteFileResult https = Load(With(Valid(), "host =", "scheme = \"https\"\nhost ="));
    ASSERT_TRUE(https.site) << https.errors.front();
    EXPECT_EQ(https.site->address(1, HostTable(https.site->hosts)), "https://novel.example/top/2.html");
    EXPECT_EQ(https.site->requestOptions(1).method, std::nullopt);
}

// The author cell comes in two forms. If `<a>` occurs before the next `</td>`, the link text is
// taken; if not, the text from the next `>` to `</td>`. Row A has a link and gives "Link", row B
// has none and gives "Plain".
TEST(SiteFile, StepKindsCutReplaceStripAndTheCellOfTwoForms)
{
    // The skip has to leave the cursor no later than the `>` of the second `<td>`, because the
    // plain form starts at the next `>`. A cursor past it would find the `>` of `</td>` instead.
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
    // The first date is cut at `&` to "2009 -- 1", the double hyphen becomes a single one and the
    // blanks go, which leaves "2009-1". The second date has none of these and comes through as it
    // is.
    EXPECT_EQ(
        result.site->parse(page, 0), (BookList { G("『A』   作者:【Link】2009-1"), G("『B』   作者:【Plain】x") }));
}

// Rows of a page of today: cells in either order, one missing, references and tags
// inside them, blanks around them.
TEST(SiteFile, RowScopedCellsDecodedStrippedAndTrimmed)
{
    // The three keys are set for the page and hold for all its steps. The `kind` step then sets
    // its own `decode`, which shows that a step's key goes over the page's.
    std::string text
        = With(Valid(), "row = '<tr>'", "row = '<tr>'\nscope = \"row\"\ndecode = \"entities\"\ntrim = true");
    text = With(text, "{ take = \"author\", from = '<td>', to = '</td>' },",
        "{ take = \"author\", from = '<td class=\"a\">', to = '</td>', strip_tags = true },\n"
        "    { take = \"kind\", from = '<td class=\"k\">', to = '</td>', decode = \"none\" },");
    // The cells are told apart by class, not by order. With row scope each step searches the whole
    // row, so the author can be found in front of the title, though the title's step runs first.
    text = With(text, "{ take = \"title\", from = '<td>', to = '</td>' }",
        "{ take = \"title\", from = '<td class=\"t\">', to = '</td>' }");
    const SiteFileResult result = Load(With(text, "{author}】", "{author}】{kind}"));
    ASSERT_TRUE(result.site) << result.errors.front();
    // In the first row `&#x4e2d;` and `&#22269;` are the two characters of 中国 in hexadecimal and
    // decimal, and the blank from `&nbsp;` is trimmed like any other. The author loses its link
    // tags and outer blanks. The kind keeps `&amp;` because its step decodes nothing.
    const std::string page = "<table>"
                             "<tr><td class=\"a\"> <a href=\"/w/1\">Tom &amp; Jerry</a> </td>"
                             "<td class=\"t\">&#x4e2d;&#22269; &lt;1&gt;&nbsp;</td><td class=\"k\">&amp;</td>"
                             "<tr><td class=\"t\">\n  No author\t</td>"
                             "<tr><td class=\"t\">&bogus; &#0; &</td><td class=\"a\">C</td>"
                             "</table>";
    // The second row takes nothing from the third, and the third keeps what names nothing.
    EXPECT_EQ(result.site->parse(page, 0),
        (BookList { G("『中国 <1>』   作者:【Tom & Jerry】&amp;"), G("『No author』   作者:【】"),
            G("『&bogus; &#0; &』   作者:【C】") }));
}

// Script rows: a call whose arguments are one regular run is read in one pass, any other
// call by the steps after the run, which here take the author from elsewhere.
TEST(SiteFile, AQuotedRunReadsARegularCallAndTheStepsAfterItAnyOther)
{
    // The anchor and region end go as well, since a script has no table around its rows. Each
    // `add(` then opens a row wherever it stands.
    std::string text = With(Valid(), "anchor = '<table>'\nregion_end = '</table>'\nrow = '<tr>'", "row = 'add('");
    text = With(text, "{ take = \"title\", from = '<td>', to = '</td>' },",
        "{ quoted = ['title', '', 'author'], from = \",'\" },\n"
        "    { take = \"title\", from = \",'\", to = \"'\" },");
    // The author after a failed run is looked for between `<` and `>`, where the pages have "C".
    // The author in an entry so tells which way the row was read: "B" means the run, "C" the steps
    // after it.
    text = With(
        text, "{ take = \"author\", from = '<td>', to = '</td>' }", "{ take = \"author\", from = '<', to = '>' }");
    const SiteFileResult result = Load(text);
    ASSERT_TRUE(result.site) << result.errors.front();
    const auto entry = [](const char* title, const char* author) {
        return G(std::string("『") + title + "』   作者:【" + author + "】");
    };
    // A run holds when each quoted argument is followed directly by a comma and the next quote, up
    // to the number of names given. From `'A','x','B'` the first and third are taken and the
    // second, whose name is empty, is passed over. A blank, an inner quote, a bare number or an
    // early end breaks it, and nothing of the broken run is kept.
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "a regular call", "add(1,'A','x','B');<C>", { entry("A", "B") } },
        { "arguments beyond the run", "add(1,'A','x','B','y');<C>", { entry("A", "B") } },
        { "empty arguments", "add(1,'','','');<C>", { entry("", "") } },
        { "a blank between two", "add(1,'A', 'x','B');<C>", { entry("A", "C") } },
        { "a quote inside one", "add(1,'A','it's','B');<C>", { entry("A", "C") } },
        { "too few arguments", "add(1,'A','x');<C>", { entry("A", "C") } },
        { "a value not quoted", "add(1,'A',2,'B');<C>", { entry("A", "C") } },
        // The run leaves the cursor on its last quote: the next call is the next row,
        // though its quotes would have continued a run cut short.
        { "rows after rows", "add(1,'A','x','B');add(2,'D','y');<C>add(3,'E','z','F')",
            { entry("A", "B"), entry("D", "C"), entry("E", "F") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(result.site->parse("<script>" + c.page, 0), c.want) << c.what;
    // The fields of a run are the arguments themselves.
    EntryFields fields;
    // This form of the parse also records the fields of each entry, so a caller can ask for the
    // author without taking the entry's text apart.
    const BookList list = result.site->parse("<script>" + cases[0].page, 0, fields);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(fields.Find(0, list[0], fields.IndexOf("author")), std::optional<std::string_view>("B"));
}

// Several lists on one page, each in its block under its own lines: a block's rows end
// at its end, and each block is sought from the end of the one before.
TEST(SiteFile, SectionsReadEachBlockUnderItsHeader)
{
    // The third block has another opening marker: `<tbody>` doesn't match `<tbody class="all">`,
    // so neither of the first two can take it by mistake. The second has no header, so its rows
    // simply continue the list under the one before.
    const std::string text = With(Valid(), "region_end = '</table>'",
        "sections = [\n"
        "    { header = [\"周榜\"], from = '<tbody>', to = '</tbody>' },\n"
        "    { from = '<tbody>', to = '</tbody>' },\n"
        "    { header = [\" \", \"总榜\"], from = '<tbody class=\"all\">', to = '</tbody>' },\n"
        "]");
    const SiteFileResult result = Load(text);
    ASSERT_TRUE(result.site) << result.errors.front();
    const auto row = [](const char* title) { return std::string("<tr><td>") + title + "</td><td>x</td>"; };
    const auto entry = [](const char* title) { return G(std::string("『") + title + "』   作者:【x】"); };
    const std::string week = G("周榜");
    const std::string total = G("总榜");
    // A block that is missing or has no end gives nothing, not even its header lines, while a
    // block that is there without rows still gives its header. So in the second case the lines of
    // 总榜 are absent, and in the fourth they and 周榜 stand although the first two blocks are empty.
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "every block",
            "<table><tbody>" + row("A") + "</tbody><tbody>" + row("B") + row("C") + "</tbody><tbody class=\"all\">"
                + row("D") + "</tbody>",
            { week, entry("A"), entry("B"), entry("C"), " ", total, entry("D") } },
        { "rows between blocks",
            "<table><tbody>" + row("A") + "</tbody>" + row("X") + "<tbody>" + row("B") + "</tbody>",
            { week, entry("A"), entry("B") } },
        { "a block without its end", "<table><tbody>" + row("A") + "</tbody><tbody>" + row("B"), { week, entry("A") } },
        { "a block without rows", "<table><tbody></tbody><tbody></tbody><tbody class=\"all\">" + row("D") + "</tbody>",
            { week, " ", total, entry("D") } },
        // The anchor's rule holds as on a page of one list.
        { "no anchor", "<tbody>" + row("A") + "</tbody>", { std::string(kNoneEntry) } },
    };
    // Every case runs against the same loaded site, so a parse must leave nothing behind in it
    // that would change the next one.
    for (const auto& c : cases)
        EXPECT_EQ(result.site->parse(c.page, 0), c.want) << c.what;
    // Header lines carry no fields; the rows carry theirs.
    EntryFields fields;
    const BookList both = result.site->parse(cases[0].page, 0, fields);
    // Header lines take a place in the field table too. Without that, the index of an entry in the
    // list would not be its index in the fields, and each row under a header would get the fields
    // of another. The equal counts are also needed for the two lookups below.
    ASSERT_EQ(fields.entries(), both.size());
    const int title = fields.IndexOf("title");
    EXPECT_EQ(fields.Find(0, both[0], title), std::nullopt);
    EXPECT_EQ(fields.Find(1, both[1], title), std::optional<std::string_view>("A"));
}

// Because the key belongs to a built-in site, the file needs none of the keys that a new site must
// have. The key is matched without regard to case.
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
    const Site& builtIn = BuiltInSite("xs520");
    const Site& site = *result.site;
    // Keeping the spelling of the file would make this a different key from the one under which
    // the built-in site is known.
    EXPECT_EQ(site.key, "xs520"); // as the history and the other verbs know it
    EXPECT_EQ(site.caption, builtIn.caption);
    EXPECT_EQ(site.folder, builtIn.folder);
    EXPECT_EQ(site.lists, builtIn.lists);
    EXPECT_EQ(site.tabSheetName, "TabSheet9");
    const HostTable hosts = BuiltIns().DefaultHosts();
    // The hosts come from the built-in table here, as the mend names none of its own. The address
    // must be the same as before although the page's markers changed.
    EXPECT_EQ(site.address(3, hosts), builtIn.address(3, hosts));
    // The page never closes `<ol>`, and the mend gives no region end, so the rows may run to the
    // end of the page.
    EXPECT_EQ(site.parse("<ol><li><b>T</b></li>", 0), (BookList { G("『T』") }));
}

// A new fixture, and with it a new folder, is made for each test, so files from one can't turn up
// in another's results.
class SiteFolders : public ::testing::Test {
protected:
    // The path is joined without a separator after the root, so the root has to end with one. The
    // folder is made first, because the file is written into it.
    void Write(const std::string& folder, const std::string& name, const std::string& text)
    {
        MakeFolders(dir.root() + folder);
        WriteFileAtomic(dir.root() + folder + "/" + name, text);
    }
    std::string Folder(const std::string& name) const { return dir.root() + name; }

    TempDir dir;
};

// The new site is given in the first folder and the mend in the second, so the order of the
// folders can't be what puts the new site behind the built-in ones.
TEST_F(SiteFolders, ANewSiteComesAfterTheBuiltInOnesAndAMendReplacesInPlace)
{
    Write("a", "novel.toml", Valid());
    Write("b", "xs520.toml", "[site]\nkey = \"xs520\"\ncaption = \"小说520新\"\n");
    // With no folders the registry holds the built-in sites alone. Their number is read from it
    // and not written down, so the test still holds when a site is added.
    const SiteRegistry builtIn = LoadSites({});
    const SiteRegistry registry = LoadSites({ Folder("a"), Folder("b") });
    ASSERT_TRUE(registry.skipped.empty()) << registry.skipped.front();
    const size_t added = builtIn.sites.size();
    ASSERT_EQ(registry.sites.size(), added + 1);
    EXPECT_EQ(registry.sites[added].key, "novel");
    // Pages count from 1, so the site at index `added` has page `added + 1`. The two names below
    // are made from the key, which differs for each site.
    EXPECT_EQ(registry.sites[added].page, static_cast<int>(added) + 1);
    EXPECT_EQ(registry.sites[added].tabSheetName, "TabSheet_novel");
    EXPECT_EQ(registry.sites[added].splitterName, "Splitter_novel");
    // Each built-in key must still be at its old index. A mend that was appended, or that removed
    // its site and added it anew, would break this order.
    for (size_t i = 0; i < added; ++i) {
        const Site& site = registry.sites[i];
        EXPECT_EQ(site.key, builtIn.sites[i].key);
        if (site.key != "xs520")
            continue;
        EXPECT_EQ(site.caption, G("小说520新"));
        // The caption changed but the folder didn't: only a new site takes its folder from its
        // caption. The stored lists lie in that folder, so a folder that followed the caption
        // would leave them behind.
        EXPECT_EQ(site.folder, G("小说520"));
        EXPECT_EQ(site.source, Folder("b") + "/xs520.toml");
    }
}

// Each file has a fault of its own kind, and its number fixes its place in the report. Keys and
// host settings are changed where needed, so that files 5 to 7 fail for the one clash they are
// about and not also for sharing a key.
TEST_F(SiteFolders, BadFilesAreSkippedAndNamedAndTheBuiltInSitesStay)
{
    // This file can't load, yet its key still counts. Files 3 and 4 name it among those that claim
    // `novel`, so mending one file doesn't suddenly change which site wins.
    Write("a", "1-bad.toml", With(Valid(), "[page]", "[paeg]"));
    Write("a", "2-mend.toml", "[site]\nkey = \"cwj\"\nfolder = \"/\"\n");
    Write("a", "3-novel.toml", Valid());
    // Both files are sound by themselves. As they claim one key, both are left out, and neither
    // wins by the order of the names.
    Write("a", "4-twin.toml", With(Valid(), "HostNovel", "HostTwin"));
    Write("a", "5-same-folder.toml",
        With(With(With(Valid(), "\"novel\"", "\"other\""), "HostNovel", "HostOther"),
            "host =", "folder = \"翠微居\"\nhost ="));
    Write("a", "6-program-host.toml", With(With(Valid(), "\"novel\"", "\"third\""), "HostNovel", "HostForum"));
    Write("a", "7-tmp-folder.toml",
        With(With(With(Valid(), "\"novel\"", "\"fourth\""), "HostNovel", "HostFourth"),
            "host =", "folder = \"tmp\"\nhost ="));
    const std::string a = Folder("a") + "/";
    // Opening a FIFO for reading waits until someone writes to it, so the loader has to look at
    // the kind of file before it opens it, or this test would hang.
    ASSERT_EQ(::mkfifo((a + "8-fifo.toml").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((a + "nothing").c_str(), (a + "9-dangling.toml").c_str()), 0);
    // The link points at itself, so following it fails with an error other than that of the
    // dangling link above. The report tells the two apart.
    ASSERT_EQ(::symlink((a + "a-loop.toml").c_str(), (a + "a-loop.toml").c_str()), 0);
    MakeFolders(a + "b-folder.toml");
    // A file without the `.toml` ending is passed over in silence: it adds no site and no line to
    // the report.
    Write("a", "notes.txt", "not a site file");
    const SiteRegistry registry = LoadSites({ Folder("a") });
    ASSERT_EQ(registry.sites.size(), LoadSites({}).sites.size()); // the built-in ones alone
    for (const Site& site : registry.sites) {
        // A mend that fails must not harm the site it was meant for: `cwj` is still there with its
        // own folder.
        if (site.key == "cwj") {
            EXPECT_EQ(site.folder, G("翠微居"));
        }
    }
    // The lines are in the order of the file names. A file may give several lines, as the first
    // one does, where the unknown table comes before the missing page.
    EXPECT_EQ(registry.skipped,
        (std::vector<std::string> {
            a + "1-bad.toml:11:2: unknown key \"paeg\" in the file",
            a + "1-bad.toml:1:1: missing [page]",
            a + "2-mend.toml:3:10: the folder \"/\" is not a safe single file name",
            a + "3-novel.toml:2:7: the site key novel is also the key of " + a + "1-bad.toml, " + a + "4-twin.toml",
            a + "4-twin.toml:2:7: the site key novel is also the key of " + a + "1-bad.toml, " + a + "3-novel.toml",
            a + "5-same-folder.toml:4:10: the folder is also the folder of site cwj",
            a + "6-program-host.toml:4:8: the host setting HostForum is the program's own",
            a + "7-tmp-folder.toml:4:10: the folder \"tmp\" is a name the program keeps in the data folder",
            a + "8-fifo.toml:1:1: a FIFO, not a site file",
            a + "9-dangling.toml:1:1: a symbolic link to nothing, not a site file",
            a + "a-loop.toml:1:1: a symbolic link that loops, not a site file",
            a + "b-folder.toml:1:1: a folder, not a site file",
        }));
    // One key for each skipped file that had a readable one, so the first file counts once in
    // spite of its two lines, and repeated keys stay repeated. The last four entries of the folder
    // have no key and add nothing.
    EXPECT_EQ(registry.skippedKeys,
        (std::vector<std::string> { "novel", "cwj", "novel", "novel", "other", "third", "fourth" }));
    for (const std::string& line : registry.skipped)
        EXPECT_EQ(SkippedLineInChinese(line).find("有误："), std::string::npos) << line;
}

// Every site and list of the table: names unique within a site and safe as file
// names, folders unique, every address built from its host setting.
TEST(SiteTable, EveryNameIsSafeAndUniqueAndEveryAddressBuilds)
{
    const HostTable hosts = BuiltIns().DefaultHosts();
    std::vector<std::string> folders;
    for (const Site& site : BuiltIns().sites) {
        EXPECT_TRUE(IsSafeFileName(site.folder)) << site.key;
        folders.push_back(site.folder);
        // Names and sources are parallel: one index is used for both, so a list without its source
        // would be asked for at the wrong place or past the end.
        EXPECT_EQ(site.lists.size(), site.sources.size()) << site.key;
        // A sorted copy, because the search below only finds equal neighbours and the site's own
        // order is the index of its lists.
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
    // Folders are compared across all the sites, unlike the list names, which need to differ only
    // within their site. Two sites with one folder could write over each other's lists of the same
    // name.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
}

} // namespace
} // namespace shuhai
