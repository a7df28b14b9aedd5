// A site file's `encoding` from the file to the entries: each route reads a page of its
// encoding, characters outside GBK included, and "auto" follows the answer's
// Content-Type as refresh gives it.
#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "sites/refresh.h"
#include "sites/site_file.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

Site SiteWithEncoding(std::string_view encoding)
{
    const std::string text = std::string(R"([site]
key = "novel"
caption = "新书网"
host = "HostNovel"
default_host = "novel.example"
encoding = ")")
        + std::string(encoding) + R"("

[lists]
names = ["总榜"]
path = "/top/{number}.html"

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
    SiteFileResult result = LoadSiteFile(text, "novel.toml", [](std::string_view) { return nullptr; });
    EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors[0]);
    return *result.site;
}

// A page of one row, `title` and `author` in the page's own encoding.
std::string Page(const std::string& title, const std::string& author)
{
    return std::string(100, ' ') + "<table><tr><td>" + title + "</td><td>" + author + "</td></table>";
}

TEST(PageEncodingRoute, EachEncodingReadsItsPage)
{
    const struct {
        const char* encoding;
        std::string page;
        const char* contentType;
        std::string entry;
    } cases[] = {
        { "utf8", Page("\xF0\xA0\x80\x80\xF0\x9F\x9A\x80", "\xED\x95\x9C\xC0"), "", "『𠀀🚀』   作者:【한?】" },
        { "gbk", Page("\xD6\xD0", "\x80"), "text/html; charset=utf-8", "『中』   作者:【€】" },
        { "gb18030", Page("\x95\x32\x82\x36\xA8\xBC", "\x83\x36\x84\x33"), "", "『𠀀ḿ』   作者:【한】" },
        { "big5", Page("\xAE\xD1\x88\x62", "\xA4\x40"), "", "『書Ê̄』   作者:【一】" },
        { "auto", Page("\xAE\xD1", "\xA4\x40"), "text/html; charset=big5", "『書』   作者:【一】" },
        { "auto", Page("\xE4\xB8\xAD", "\xF0\x9F\x9A\x80"), "text/html", "『中』   作者:【🚀】" },
        { "auto", Page("\xD6\xD0", "\xCE\xC4"), "", "『中』   作者:【文】" },
    };
    for (const auto& c : cases) {
        const Site site = SiteWithEncoding(c.encoding);
        const BookList entries = ParseBody(site, 0, c.page, {}, c.contentType);
        ASSERT_EQ(entries.size(), 1u) << c.encoding << " " << c.contentType;
        EXPECT_EQ(GbkToUtf8(entries[0]), c.entry) << c.encoding << " " << c.contentType;
        EXPECT_EQ(entries[0], G(c.entry)) << c.encoding << " " << c.contentType;
    }
}

TEST(PageEncodingRoute, AutoTakesTheContentTypeOfTheFetchedAnswer)
{
    const Site site = SiteWithEncoding("auto");
    FetchResult page;
    page.status = FetchStatus::Ok;
    page.body = Page("\xAE\xD1", "\xA4\x40"); // not UTF-8, and GBK would misread it
    page.contentType = "text/html; charset=Big5";
    EXPECT_EQ(ListFromPage(site, 0, page, "novel.example").entries, BookList { G("『書』   作者:【一】") });
}

} // namespace
} // namespace shuhai
