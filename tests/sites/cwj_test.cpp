// 翠微居 and the table parser it shares with 星星中文 and 玄幻小说阅读网: the author
// cell test, the locating checks, fields beyond the table, damaged pages.
#include <gtest/gtest.h>

#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/malformed_pages.h"
#include "support/site_test.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

BookList ParseContentTablePage(std::string_view page)
{
    return BuiltInSite("cwj").parse(page, 0);
}

using testing::G;
using testing::kNone;
using testing::kPad;

const std::string kAnchor = "<div id=\"content\">";

// One book row; `authorCell` is the whole third cell.
std::string Row(const std::string& title, const std::string& authorCell)
{
    return G("<tr>\n<td class=\"odd\"><a href=\"/book/1/\" target=\"_blank\">" + title
        + "</a></td>\n<td class=\"even\"><a href=\"/book/1/2.htm\" target=\"_blank\">章</a></td>\n" + authorCell
        + "\n<td class=\"even\">100K</td>\n<td class=\"odd\" align=\"center\">09-01-01</td>\n"
          "<td class=\"even\" align=\"center\">连载</td>\n</tr>\n");
}

std::string Entry(const std::string& title, const std::string& author, const std::string& status = "连载")
{
    return G("『" + title + "』   作者:【" + author + "】 最新章节：【章】字数：【100K】更新日期：【09-01-01】状态：【"
        + status + "】");
}

std::string Table(const std::string& rows)
{
    return kPad + kAnchor + "\n<table class=\"grid\">\n" + rows + "</table>\n</div>\n";
}

TEST(ContentTablePage, AuthorIsTheLinkOnlyWhenALinkStartsBeforeTheCellEnd)
{
    const std::string linked = "<td class=\"odd\"><a href=\"/author/1.htm\" target=\"_blank\">甲</a></td>";
    const std::string plain = "<td class=\"odd\">乙</td>";
    const std::string textThenLink = "<td class=\"odd\">丙 <a href=\"/u/3.htm\" target=\"_blank\">主页</a></td>";
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "link in the cell", Table(Row("一", linked)), { Entry("一", "甲") } },
        { "plain text, no link anywhere after", Table(Row("一", plain)), { Entry("一", "乙") } },
        { "plain text, next link in the next row", Table(Row("一", plain) + Row("二", linked)),
            { Entry("一", "乙"), Entry("二", "甲") } },
        { "text and then a link before the cell end", Table(Row("一", textThenLink)), { Entry("一", "主页") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseContentTablePage(c.page), c.want) << c.what;
}

TEST(ContentTablePage, AuthorCellWithoutEndTakesThePlainFormAndTheScanEnds)
{
    // No "</td>" anywhere: the plain form's close is missing, so the author is empty and
    // every later field searches from the top and comes out empty; the next row search
    // lands on the row just read, which ends the scan.
    const std::string page = kPad + kAnchor
        + G("<table><tr><td class=\"odd\"><a href=\"/b\" target=\"_blank\">书</a>"
            "<td class=\"even\"><a href=\"/c\" target=\"_blank\">章</a>"
            "<td class=\"odd\"><a href=\"/a\" target=\"_blank\">丙</a></table>");
    EXPECT_EQ(ParseContentTablePage(page),
        (BookList { G("『书』   作者:【】 最新章节：【章】字数：【】更新日期：【】状态：【】") }));
}

TEST(ContentTablePage, MissingAnchorTableEndOrFirstRowGivesNone)
{
    const std::string rows = Row("一", "<td class=\"odd\">乙</td>");
    const struct {
        const char* what;
        std::string page;
    } cases[] = {
        { "no anchor", kPad + "<table>" + rows + "</table>" },
        { "anchor only in the first 100 bytes", kAnchor + kPad + "<table>" + rows + "</table>" },
        { "no table end after the anchor", "</table>" + kPad + kAnchor + "<table>" + rows },
        { "no row after the anchor", rows + kPad + kAnchor + "<table></table>" },
        { "first row beyond the table end",
            kPad + kAnchor + "<table class=\"nav\"></table><table>" + rows + "</table>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseContentTablePage(c.page), kNone) << c.what;
}

TEST(ContentTablePage, LastRowTakesAMissingCellFromBeyondTheTable)
{
    // The last row lacks its status cell: the search runs on past "</table>", and the
    // row found there is never started.
    std::string row = Row("一", "<td class=\"odd\">乙</td>");
    row.erase(
        row.find("<td class=\"even\" align=\"center\">"), G("<td class=\"even\" align=\"center\">连载</td>\n").size());
    const std::string page
        = Table(row) + G("<table><tr><td class=\"even\" align=\"center\">下页</td></tr><tr><td>x</td></tr></table>");
    EXPECT_EQ(ParseContentTablePage(page), (BookList { Entry("一", "乙", "下页") }));
}

TEST(ContentTablePage, EndsOnDamagedPages)
{
    testing::ExpectEndsOnDamagedCopies(testing::ReadFixture("cwj/00-allvisit.html"), "<tr>",
        [](std::string_view page) { return ParseContentTablePage(page); });
}

TEST(CwjSite, AddressesCarryTheSitesKeys)
{
    const Site& site = BuiltInSite("cwj");
    const HostTable hosts = BuiltIns().DefaultHosts();
    const std::string host = "http://" + hosts.Get("HostCwj");
    EXPECT_EQ(site.address(0, hosts), host + "/cwjtopallvisit/0/1.htm");
    EXPECT_EQ(site.address(8, hosts), host + "/cwjtopauthorupdate/0/1.htm");
    EXPECT_EQ(site.address(11, hosts), host + "/cwjtopsize/0/1.htm");
}

} // namespace
} // namespace shuhai
