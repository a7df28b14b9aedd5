// 世纪文学: its "没有" and empty-list rules, a page without the anchor, and the
// addresses of its 252 lists.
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

using testing::G;
using testing::kNone;
using testing::kPad;

const std::string kAnchor = "<th class=gridtop>x</th></tr>\n";
const std::string kEnd = "</table>\n";

BookList Parse(const std::string& page)
{
    return BuiltInSite("sjwx").parse(page, 0);
}

std::string Row(const char* title)
{
    return G(std::string("<tr><td>武侠</td><td><a href=\"/b.html\">") + title
        + "</a></td><td><a href=\"/c.html\">第一章</a></td><td>某甲</td><td>9K</td>"
          "<td align=\"center\">08-01-02</td><td align=\"center\">连载</td></tr>\n");
}

std::string Entry(const char* title)
{
    return G(std::string("【武侠】 『") + title
        + "』   作者:【某甲】 最新章节：【第一章】 更新时间：【08-01-02】 字数：【9K】 状态：【连载】");
}

TEST(SjwxPage, FollowsItsNoneAndEmptyListRules)
{
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "well-formed", kPad + kAnchor + Row("甲") + Row("乙") + kEnd + Row("丙"), { Entry("甲"), Entry("乙") } },
        { "no row after the anchor", Row("甲") + kPad + kAnchor + kEnd, {} },
        { "first row after the region end", kPad + kAnchor + kEnd + Row("甲"), kNone },
        { "no region end", kPad + kAnchor + Row("甲"), kNone },
        // The first-row test comes first: a page with neither is empty, not "没有".
        { "neither row nor region end", kPad + kAnchor, {} },
        // The anchor is not tested: both searches then start at the top of the page,
        // and the first 100 bytes count.
        { "no anchor, first row at offset 0", Row("甲") + kEnd + Row("乙"), {} },
        { "no anchor, first row at offset 1", " " + Row("甲") + kEnd + Row("乙"), { Entry("甲") } },
        { "anchor only in the first 100 bytes", kEnd + kAnchor + kPad + Row("甲") + kEnd, kNone },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), c.want) << c.what;
}

TEST(SjwxPage, RowWithoutCellsEndsTheLoop)
{
    // A row without cells: every opening marker is missing, so each field starts at
    // offset (opening length - 1) and ends at the first closing marker of the page;
    // "</a>" is missing too, which sends the cursor to -1. The next row search from
    // offset 7 finds this row again, and the loop ends after one entry.
    const std::string page = G("<p>页首</td>") + kPad + kAnchor + "<tr>\n" + kEnd;
    EXPECT_EQ(Parse(page),
        (BookList { G("【页首】 『p>页首』   作者:【页首】 最新章节：【】 更新时间：【p>页首】 "
                      "字数：【页首】 状态：【p>页首】") }));
}

TEST(SjwxPage, MalformedPagesEnd)
{
    // Every truncation and every one-byte deletion of the saved page: each parse ends
    // with "没有" or at most one entry per row marker.
    const std::string page = testing::ReadFixture("sjwx/00-gridtop.html");
    testing::ExpectEndsOnDamagedCopies(page, "<tr>", [](std::string_view bad) { return Parse(std::string(bad)); });
}

TEST(SjwxSite, AddressesFollowRankingAndClass)
{
    EXPECT_EQ(BuiltInSite("sjwx").lists.size(), 252u);
    testing::ExpectListAddresses("sjwx", "HostSjwx=sjwx.example",
        {
            { 0, "总排行榜_所有分类", "http://sjwx.example/modules/article/toplist.php?sort=allvisit&class=0" },
            { 13, "月排行榜_武侠小说", "http://sjwx.example/modules/article/toplist.php?sort=mouthvisit&class=1" },
            { 16, "月推荐榜_武侠小说", "http://sjwx.example/modules/article/toplist.php?sort=mouthvote&class=1" },
            { 251, "字数排行_其他文学", "http://sjwx.example/modules/article/toplist.php?sort=size&class=20" },
        });
}

} // namespace
} // namespace shuhai
