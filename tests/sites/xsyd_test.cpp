// 小说阅读网: the list mode's "没有" cases and the two-section page of list 10.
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

const std::string kAnchor = G("<!--站内公告-->");
constexpr int kFirstList = 0;
constexpr int kTopList = 10;

BookList Parse(const std::string& page, int index)
{
    return BuiltInSite("xsyd").parse(page, index);
}

std::string ListRow(const char* title, const char* summary)
{
    return G(std::string("<li><h2><b>") + title + "</b><em>A</em></h2>" + summary + "<div></li>\n");
}

std::string ListEntry(const char* title, const char* summary)
{
    return G(std::string("『") + title + "』   作者:【A】 简介：【" + summary + "】");
}

TEST(XsydList, FollowsItsNoneRules)
{
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "no pagehe", kPad + kAnchor + ListRow("书", "x"), kNone },
        { "first row after pagehe", kPad + kAnchor + "<p class=pagehe>" + ListRow("书", "x"), kNone },
        { "no row at all", kPad + kAnchor + "<p class=pagehe>", kNone },
        // The anchor is only sought from offset 100; without it the rows come from
        // the top of the page.
        { "anchor in the first 100 bytes", kAnchor + ListRow("一", "x") + kPad + "pagehe", { ListEntry("一", "x") } },
        // With the anchor, rows above it are not read.
        { "rows above the anchor",
            ListRow("上", "x") + kPad + kAnchor + ListRow("下", "y") + "pagehe" + ListRow("外", "z"),
            { ListEntry("下", "y") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page, kFirstList), c.want) << c.what;
}

TEST(XsydList, SummaryLosesEveryBlankButKeepsTheChinese)
{
    const std::string page = kPad + kAnchor + ListRow(" 书 名 ", "\r\n\t 第一\t行 \r\n  第二行\x01 ") + "pagehe";
    // The title keeps its spaces; only the summary is stripped.
    EXPECT_EQ(Parse(page, kFirstList), (BookList { ListEntry(" 书 名 ", "第一行第二行") }));
}

// One row of the top page; `cells` follows the title link.
std::string TopRow(const char* title, const char* author, const char* kind, const char* clicks)
{
    return G(std::string("<li class=\"r\"><div class=\"t\"><a href=\"/n.html\" target=\"_blank\">") + title
        + "</a></div><div class=\"a\">" + author + "</div><div class=\"c\">" + kind + "</div><div class=\"n\">" + clicks
        + "</div></li>\n");
}

std::string TopEntry(const char* title, const char* author, const char* kind, const char* clicks)
{
    return G(std::string("【") + kind + "】  『" + title + "』   作者:【" + author + "】 点击数：【" + clicks + "】");
}

const std::string kWeek = G("周点击榜--------->");
const std::string kTotal = G("总推荐榜--------->");

TEST(XsydTop, SectionsEndAsTheirMarkersSay)
{
    const std::string open = "<ulclass=\"top\">\n";
    const std::string close = "</ul>\n";
    const std::string a = TopRow("甲", "张", "玄幻", "1");
    const std::string b = TopRow("乙", "李", "言情", "2");
    const std::string entryA = TopEntry("甲", "张", "玄幻", "1");
    const std::string entryB = TopEntry("乙", "李", "言情", "2");
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "both blocks", kPad + kAnchor + open + a + close + open + b + close,
            { kWeek, entryA, " ", " ", " ", kTotal, entryB } },
        // The anchor is not tested: the blocks are sought from the top of the page.
        { "no anchor", open + a + close + kPad + open + b + close, { kWeek, entryA, " ", " ", " ", kTotal, entryB } },
        { "second block without /ul", kPad + kAnchor + open + a + close + open + b, { kWeek, entryA } },
        { "first block without /ul", kPad + kAnchor + open + a, {} },
        { "no ulclass", kPad + kAnchor + "<ul class=\"top\">" + a + close, {} },
        // A block without rows still gets its header lines.
        { "empty first block", kPad + kAnchor + open + close + open + b + close,
            { kWeek, " ", " ", " ", kTotal, entryB } },
        { "rows only after the block end", kPad + kAnchor + open + close + a, { kWeek } },
        { "no row anywhere", kPad + kAnchor + open + close + open + close, { kWeek, " ", " ", " ", kTotal } },
        { "empty second block", kPad + kAnchor + open + a + close + open + close + b,
            { kWeek, entryA, " ", " ", " ", kTotal } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page, kTopList), c.want) << c.what;
}

TEST(XsydTop, SecondBlockIsSoughtFromTheFirstBlocksEnd)
{
    // The first block's last row lacks its last two cells, so its cuts run on into the
    // second block, past that block's "ulclass". The second section is still found,
    // since its search starts at the first block's "/ul".
    const std::string page = kPad + kAnchor + G("<ulclass=\"top\">\n")
        + G("<li><a target=\"_blank\">断行</a></div><div class=\"a\">王</div></li>\n")
        + G("</ul></div>\n<div class=\"box\"><ulclass=\"top\">\n") + TopRow("乙", "李", "言情", "2") + "</ul>\n";
    const std::string runOn = G("<ulclass=\"top\">\n<li class=\"r\"><div class=\"t\"><a href=\"/n.html\" "
                                "target=\"_blank\">乙</a>");
    EXPECT_EQ(Parse(page, kTopList),
        (BookList { kWeek, G("【") + runOn + G("】  『断行』   作者:【王】 点击数：【李】"), " ", " ", " ", kTotal,
            TopEntry("乙", "李", "言情", "2") }));
}

TEST(XsydPages, MalformedPagesEnd)
{
    // Every truncation and every one-byte deletion of the saved pages: each parse ends,
    // and no row is read twice (at most one entry per row marker, plus header lines).
    const struct {
        const char* fixture;
        int index;
        std::string_view row;
        size_t headers;
    } pages[] = {
        { "xsyd/00-list.html", kFirstList, "<li>", 0 },
        { "xsyd/10-top-both.html", kTopList, "<li", 5 },
    };
    for (const auto& p : pages) {
        const std::string page = testing::ReadFixture(p.fixture);
        ASSERT_GT(page.size(), 100u);
        testing::ExpectEndsOnDamagedCopies(
            page, p.row, [&p](std::string_view bad) { return Parse(std::string(bad), p.index); }, p.headers);
    }
}

TEST(XsydSite, TopListIsTheOnlyTwoSectionList)
{
    const Site& site = BuiltInSite("xsyd");
    HostTable hosts = BuiltIns().DefaultHosts();
    hosts.Override("HostXsyd=xsyd.example", "test");
    EXPECT_EQ(site.lists[kTopList], G("周点击榜&总推荐榜"));
    EXPECT_EQ(site.address(kTopList, hosts), "http://xsyd.example/top.html");
    EXPECT_EQ(site.address(9, hosts), "http://xsyd.example/views/month.html");
    // The same page read as a plain list: no "pagehe", so "没有".
    const std::string top = testing::ReadFixture("xsyd/10-top-both.html");
    EXPECT_EQ(site.parse(top, 9), kNone);
}

} // namespace
} // namespace shuhai
