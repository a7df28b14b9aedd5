// The site table: every page, folder and list count, and the lookups by key and page.
#include <gtest/gtest.h>

#include "sites/site_table.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

TEST(SiteTab, HoldsTheTwelveSitesInPageOrder)
{
    const struct {
        const char* key;
        const char* caption;
        const char* folder;
        size_t lists;
    } want[] = {
        { "qidian", "起点中文网", "起点中文网", 32 },
        { "sjwx", "世纪文学", "世纪文学", 252 },
        { "xsyd", "小说阅读网", "小说阅读网", 11 },
        { "xs8", "言情小说吧", "小说吧", 5 },
        { "xstx", "小说天下", "小说天下", 30 },
        { "xs520", "小说520", "小说520", 12 },
        { "cwj", "翠微居", "翠微居", 12 },
        { "xxzw", "星星中文", "星星中文", 12 },
        { "dwwx", "多玩文学博客", "多玩文学博客", 1 },
        { "79wx", "79文学网", "79文学网", 12 },
        { "xhxs", "玄幻小说阅读网", "玄幻小说阅读网", 12 },
        { "BookSky", "快眼看书", "快眼看书", 3 },
    };
    ASSERT_EQ(SiteTab().size(), std::size(want));
    size_t total = 0;
    for (size_t i = 0; i < std::size(want); ++i) {
        const Site& site = SiteTab()[i];
        EXPECT_EQ(site.page, static_cast<int>(i + 1));
        EXPECT_EQ(site.key, want[i].key);
        EXPECT_EQ(site.caption, G(want[i].caption));
        EXPECT_EQ(site.folder, G(want[i].folder));
        EXPECT_EQ(site.lists.size(), want[i].lists) << site.key;
        for (const auto& name : site.lists)
            EXPECT_EQ(name.find('?'), std::string::npos) << "a list name lost a character: " << site.key;
        total += site.lists.size();
    }
    EXPECT_EQ(total, 394u);
}

TEST(SiteTab, FindsSitesByKeyInAnyCaseOrByPage)
{
    EXPECT_EQ(FindSite("booksky"), &SiteTab()[11]);
    EXPECT_EQ(FindSite("BOOKSKY"), &SiteTab()[11]);
    EXPECT_EQ(FindSite("4"), &SiteTab()[3]);
    EXPECT_EQ(FindSite("12"), &SiteTab()[11]);
    EXPECT_EQ(FindSite("0"), nullptr);
    EXPECT_EQ(FindSite("13"), nullptr);
    EXPECT_EQ(FindSite("sjwx "), nullptr);
    EXPECT_EQ(SiteOnPage(6)->key, "xs520");
    EXPECT_EQ(SiteOnPage(0), nullptr);
    EXPECT_EQ(SiteOnPage(13), nullptr);
}

TEST(SiteTab, ShowBookTopAddressesCarryTheListNumber)
{
    HostTable hosts = DefaultHosts();
    hosts.Override("HostXs520=a.example\nHost79wx=b.example:81", "test");
    const Site& xs520 = *FindSite("xs520");
    const Site& wx79 = *FindSite("79wx");
    EXPECT_EQ(xs520.lists[0], G("总点击榜"));
    EXPECT_EQ(xs520.address(0, hosts), "http://a.example/Book/ShowBookTop.aspx?id=1");
    EXPECT_EQ(wx79.lists[10], G("全本回顾榜"));
    EXPECT_EQ(wx79.address(10, hosts), "http://b.example:81/Book/ShowBookTop.aspx?id=11");
    EXPECT_EQ(wx79.lists[11], G("入站时间"));
    EXPECT_EQ(xs520.address(11, hosts), "http://a.example/Book/ShowBookTop.aspx?id=12");
}

} // namespace
} // namespace shuhai
