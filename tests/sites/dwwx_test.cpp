// 多玩文学博客: the row's passed-over cell and skipped link, the table-body checks, the
// UTF-8 route and damaged pages.
#include <gtest/gtest.h>

#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/malformed_pages.h"
#include "support/site_test.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;
using testing::kNone;
using testing::kPad;

// The page as fetched, in UTF-8.
BookList Parse(const std::string& utf8Page)
{
    // Goes through ParseBody rather than site.parse, so the page's conversion from UTF-8 is under
    // test too; the expected entries are GBK, built with G.
    return ParseBody(BuiltInSite("dwwx"), 0, utf8Page);
}

// Each link text names its part in the test: 名次 and 跳过 must not turn up in an entry, while 类别, 书名,
// 章节 and 日期 must. The third cell links the same book twice, and its title is the second link's
// text.
const std::string kRow = "<tr><td><a href=/rank/1.html target=_blank>名次</a></td>"
                         "<td><a href=/sort/1.html target=_blank>类别</a></td>"
                         "<td><a href=/book/1/ target=_blank>跳过</a><a href=/book/1/ target=_blank>书名</a></td>"
                         "<td><a href=/book/1/2.html target=_blank>章节</a></td><td class=\"t\">日期</td></tr>\n";

// The same row twice must give two equal entries: parsing one page drops no duplicates.
TEST(DwwxPage, PassesOverTheFirstCellAndSkipsTheSecondLink)
{
    const std::string page = kPad + "<table><tbody>" + kRow + kRow + "</tbody></table>";
    const std::string entry = G("【类别】『书名』   最新章节：【章节】更新日期：【日期】");
    EXPECT_EQ(Parse(page), (BookList { entry, entry }));
}

TEST(DwwxPage, TableBodyChecks)
{
    // A missing start or end of the table body gives kNone, while a complete body with no row
    // inside gives an empty list. The padding comes first wherever the start tag is meant to be
    // found.
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "no table body", kPad + "<table>" + kRow + "</table>", kNone },
        { "table body only in the first 100 bytes", "<tbody>" + kPad + kRow + "</tbody>", kNone },
        { "no table-body end", kPad + "<tbody>" + kRow, kNone },
        { "table body without rows", kPad + "<table><tbody></tbody></table>", {} },
        { "first row after the table-body end", kPad + "<tbody></tbody>" + kRow, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), c.want) << c.what;
}

TEST(DwwxPage, MalformedUtf8OutsideTheRowsLeavesTheListAsItIs)
{
    const std::string page = testing::ReadFixture("dwwx/00-popular.html");
    // Without this, a page that failed to parse would equal its damaged copies, and the
    // comparisons below would pass on kNone.
    ASSERT_NE(Parse(page), kNone);
    const struct {
        const char* what;
        // The stray byte goes in ten bytes before the end, past the last row.
        std::string page;
    } cases[] = {
        { "a stray 0xFF near the end", page.substr(0, page.size() - 10) + "\xFF" + page.substr(page.size() - 10) },
        { "a lone continuation byte in the first 100 bytes", "\x80" + page },
        { "a truncated character at the end", page + "\xE4\xB8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), Parse(page)) << c.what;
}

TEST(DwwxPage, EndsOnDamagedPages)
{
    const Site& site = BuiltInSite("dwwx");
    // The fixture is converted once by PageText and the damage is done to the converted text, so
    // site.parse itself meets the broken pages.
    testing::ExpectEndsOnDamagedCopies(PageText(site, testing::ReadFixture("dwwx/00-popular.html")), "<tr>",
        [&site](std::string_view page) { return site.parse(page, 0); });
}

TEST(DwwxSite, TheOneListHasTheFixedPath)
{
    const HostTable hosts = BuiltIns().DefaultHosts();
    EXPECT_EQ(BuiltInSite("dwwx").address(0, hosts), "http://" + hosts.Get("HostDwwx") + "/include/taxis/all_1.html");
}

} // namespace
} // namespace shuhai
