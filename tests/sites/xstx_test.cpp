// 小说天下: its "没有" and empty-list cases, the case of its markers, the jump from
// the date to the status, and the addresses of its thirty lists.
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

const std::string kAnchor = G("<TD>书名</TD>");

BookList Parse(const std::string& page)
{
    return BuiltInSite("xstx").parse(page, 0);
}

// One table row; `between` stands between the date cell and the status cell.
std::string Row(const char* title, const char* between = "")
{
    return G(std::string("<TR><TD><A HREF=\"/b.shtml\" target=_blank>") + title
        + "</A></TD><TD><A HREF=\"/a.shtml\" target=_blank>作者</A></TD><TD align=center>12</TD>"
          "<TD><FONT color=gray>第一章</FONT></TD><TD>2008-01-02</TD>"
        + between + "<TD align=center>连载</TD></TR>\n");
}

std::string Entry(const char* title)
{
    return G(std::string("『") + title
        + "』   作者:【作者】 点击：【12】最新章节：【第一章】更新日期：【2008-01-02】状态：【连载】");
}

const std::string kEnd = "<a href=\"/more.shtml\">";

TEST(XstxPage, FollowsItsNoneAndEmptyListRules)
{
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "well-formed", kPad + kAnchor + Row("甲") + Row("乙") + kEnd + Row("丙"), { Entry("甲"), Entry("乙") } },
        { "no anchor", kPad + Row("甲") + kEnd, kNone },
        { "anchor in the first 100 bytes", kAnchor + kPad + Row("甲") + kEnd, kNone },
        { "no row after the anchor", Row("甲") + kPad + kAnchor + kEnd, kNone },
        // The first-row test comes before the region end matters.
        { "neither row nor region end", kPad + kAnchor, kNone },
        { "no region end", kPad + kAnchor + Row("甲"), {} },
        { "first row beyond the region end", kPad + kAnchor + kEnd + Row("甲"), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), c.want) << c.what;
}

TEST(XstxPage, OnlyALowerCaseLinkEndsTheRegion)
{
    const std::string page
        = kPad + kAnchor + Row("甲") + "<A HREF=\"/ad.shtml\">AD</A>" + Row("乙") + "<a href=\"/x.shtml\">" + Row("丙");
    EXPECT_EQ(Parse(page), (BookList { Entry("甲"), Entry("乙") }));
}

TEST(XstxPage, StatusComesFromTheCellAfterTheDate)
{
    // Directly adjacent cells, a line break, and a blank line: the jump of six bytes
    // past the date's "</TD>" never skips the status cell's ">".
    for (const char* between : { "", "\n", "\r\n\r\n" })
        EXPECT_EQ(Parse(kPad + kAnchor + Row("甲", between) + kEnd), (BookList { Entry("甲") })) << between;
}

TEST(XstxPage, MissingDateCloseJumpsToOffsetFive)
{
    // Without the date's "</TD>" the cursor is -1, and 5 after the jump: the status is
    // cut from the ">" at offset 5, not from those at 2, 4 or 6.
    const std::string page = G("<p>a>>>首页</TD>") + kPad + kAnchor
        + G("<a target=_blank>书一</A><a target=_blank>某甲</A><TD>7</TD>"
            "<FONT color=gray>一章</FONT><TD>2008-01-01<a href=x>");
    EXPECT_EQ(Parse(page),
        (BookList { G("『书一』   作者:【某甲】 点击：【7】最新章节：【一章】更新日期：【】状态：【>首页】") }));
}

TEST(XstxPage, MalformedPagesEnd)
{
    // Every truncation and every one-byte deletion of the saved page: each parse ends
    // with at most one entry per row marker.
    const std::string page = testing::ReadFixture("xstx/00-click.html");
    ASSERT_GT(page.size(), 100u);
    testing::ExpectEndsOnDamagedCopies(page, "_blan", [](std::string_view bad) { return Parse(std::string(bad)); });
}

TEST(XstxSite, AddressesFollowKindAndCategory)
{
    testing::ExpectListAddresses("xstx", "HostXstx=xstx.example",
        {
            { 0, "总点击榜", "http://xstx.example/top_click.shtml" },
            { 1, "玄幻小说点击榜", "http://xstx.example/top_950_click.shtml" },
            { 10, "总推荐榜", "http://xstx.example/top_vote.shtml" },
            { 29, "科幻小说更新榜", "http://xstx.example/top_958_posttime.shtml" },
        });
}

} // namespace
} // namespace shuhai
