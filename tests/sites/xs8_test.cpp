// 言情小说吧: what counts as a row, the cells it reads, and its list addresses.
#include <algorithm>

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

BookList Parse(const std::string& page)
{
    return BuiltInSite("xs8").parse(page, 0);
}

// A row from its first cell's opening (`start`, normally "<td>·") on.
std::string Row(const std::string& start, const char* title, const char* passed = "类别", const char* series = "系列")
{
    return start
        + G(std::string("<a href=\"/b.html\">《") + title + "》</a></td><td>" + passed + "</td><td>" + series
            + "</td><td><a href=/a.html>作者</a></td><td>男 女</td><td align=center>3</td>"
              "<td align=center>4</td></tr>\n");
}

std::string Entry(const char* title, const char* series = "系列")
{
    return G(std::string("『") + title + "』   作者:【作者】 系列：【" + series
        + "】男女主角：【男 女】推荐数：【3】点击数：【4】");
}

const std::string kDotRow = G("<td>·");

TEST(Xs8Page, OnlyTheMiddleDotMakesARowMarker)
{
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "ASCII full stop", kPad + Row("<td>.", "甲"), kNone },
        { "another two-byte character", kPad + Row(G("<td>、"), "甲"), kNone },
        { "middle dot without <td>", kPad + Row(G("<th>·"), "甲"), kNone },
        { "a full-stop row between rows", kPad + Row(kDotRow, "甲") + Row("<td>.", "乙") + Row(kDotRow, "丙"),
            { Entry("甲"), Entry("丙") } },
        // Searched from offset 100: a marker above it starts no row of its own.
        { "marker in the first 100 bytes", Row(kDotRow, "甲") + kPad + Row(kDotRow, "乙"), { Entry("乙") } },
        // No region end: a marker anywhere below starts a row, outside the table too.
        { "marker after the table", kPad + "<table>" + Row(kDotRow, "甲") + "</table><p>" + Row(kDotRow, "乙"),
            { Entry("甲"), Entry("乙") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), c.want) << c.what;
}

TEST(Xs8Page, SeriesLosesItsBlanksAndThePassedCellIsShownNowhere)
{
    const std::string page = kPad + Row(kDotRow, "甲", "《隐》作者:【藏】", " \t夏日 系列\r\n ");
    EXPECT_EQ(Parse(page), (BookList { Entry("甲", "夏日系列") }));
}

TEST(Xs8Page, MalformedPagesEnd)
{
    // Every truncation and every one-byte deletion of the saved page: each parse ends
    // with at most one entry per row marker.
    const std::string page = testing::ReadFixture("xs8/00-hz.html");
    ASSERT_GT(page.size(), 100u);
    testing::ExpectEndsOnDamagedCopies(page, kDotRow, [](std::string_view bad) { return Parse(std::string(bad)); });
}

TEST(Xs8Site, ListsFetchTheirQueryKeywords)
{
    const Site& site = BuiltInSite("xs8");
    HostTable hosts = BuiltIns().DefaultHosts();
    hosts.Override("HostXs8=xs8.example", "test");
    const struct {
        const char* name;
        const char* address;
    } want[] = {
        { "推荐排行", "http://xs8.example/top.php?k=vote" },
        { "本站强推", "http://xs8.example/top.php?k=recommend" },
    };
    for (const auto& w : want) {
        const auto it = std::find(site.lists.begin(), site.lists.end(), G(w.name));
        ASSERT_NE(it, site.lists.end()) << w.name;
        EXPECT_EQ(site.address(static_cast<int>(it - site.lists.begin()), hosts), w.address) << w.name;
    }
    EXPECT_EQ(site.folder, G("小说吧"));
}

} // namespace
} // namespace shuhai
