// The site registry: every site's page, folder, lists and addresses, and the lookups by
// key and page.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/site_table.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

// What the site table says of a site, in UTF-8: its line of `shuhai-cli sites`, the
// names of its window page, then every list as `lists` and `url` give it.
std::string Listing(const Site& site, const HostTable& hosts)
{
    std::ostringstream out;
    out << "sites\t" << site.page << '\t' << site.key << '\t' << GbkToUtf8(site.caption) << '\t'
        << GbkToUtf8(site.folder) << '\t' << site.lists.size() << '\t' << site.source << '\n';
    out << "window\t" << site.tabSheetName << '\t' << site.splitterName << '\t' << site.leftWidth << '\n';
    for (size_t i = 0; i < site.lists.size(); ++i)
        out << i << '\t' << GbkToUtf8(site.lists[i]) << '\t' << site.address(static_cast<int>(i), hosts) << '\n';
    return out.str();
}

// Each built-in site's listing is pinned by tests/fixtures/<key>/listing.txt. A new
// site's file is written by running this test with SHUHAI_WRITE_LISTINGS=1.
TEST(SiteTab, EveryBuiltInSiteMatchesItsPinnedListing)
{
    const SiteRegistry registry = LoadSites({});
    const HostTable hosts = registry.DefaultHosts();
    const bool write = std::getenv("SHUHAI_WRITE_LISTINGS") != nullptr;
    ASSERT_FALSE(registry.sites.empty());
    for (const Site& site : registry.sites) {
        SCOPED_TRACE(site.key);
        EXPECT_EQ(site.page, static_cast<int>(&site - registry.sites.data()) + 1);
        for (const auto& name : site.lists)
            EXPECT_EQ(name.find('?'), std::string::npos) << "a list name lost a character";
        const std::string path = testing::FixturePath(site.key + "/listing.txt");
        const std::string listing = Listing(site, hosts);
        if (write)
            WriteFileAtomic(path, listing);
        ASSERT_TRUE(FileExists(path)) << "no " << path << "; SHUHAI_WRITE_LISTINGS=1 writes it";
        EXPECT_EQ(listing, ReadWholeFile(path));
    }
}

TEST(SiteTab, FindsSitesByKeyInAnyCaseOrByPage)
{
    const SiteRegistry registry = LoadSites({});
    const std::vector<Site>& sites = registry.sites;
    const Site* booksky = registry.Find("BookSky");
    ASSERT_NE(booksky, nullptr);
    EXPECT_EQ(registry.Find("booksky"), booksky);
    EXPECT_EQ(registry.Find("BOOKSKY"), booksky);
    EXPECT_EQ(registry.Find(std::to_string(booksky->page)), booksky);
    EXPECT_EQ(registry.Find("4"), &sites[3]);
    EXPECT_EQ(registry.Find(std::to_string(sites.size())), &sites.back());
    EXPECT_EQ(registry.Find("0"), nullptr);
    EXPECT_EQ(registry.Find(std::to_string(sites.size() + 1)), nullptr);
    EXPECT_EQ(registry.Find("sjwx "), nullptr);
    EXPECT_EQ(registry.OnPage(registry.Find("xs520")->page)->key, "xs520");
    EXPECT_EQ(registry.OnPage(0), nullptr);
    EXPECT_EQ(registry.OnPage(static_cast<int>(sites.size()) + 1), nullptr);
}

TEST(SiteTab, ShowBookTopAddressesCarryTheListNumber)
{
    const SiteRegistry registry = LoadSites({});
    HostTable hosts = registry.DefaultHosts();
    hosts.Override("HostXs520=a.example\nHost79wx=b.example:81", "test");
    const Site& xs520 = *registry.Find("xs520");
    const Site& wx79 = *registry.Find("79wx");
    EXPECT_EQ(xs520.lists[0], G("总点击榜"));
    EXPECT_EQ(xs520.address(0, hosts), "http://a.example/Book/ShowBookTop.aspx?id=1");
    EXPECT_EQ(wx79.lists[10], G("全本回顾榜"));
    EXPECT_EQ(wx79.address(10, hosts), "http://b.example:81/Book/ShowBookTop.aspx?id=11");
    EXPECT_EQ(wx79.lists[11], G("入站时间"));
    EXPECT_EQ(xs520.address(11, hosts), "http://a.example/Book/ShowBookTop.aspx?id=12");
}

} // namespace
} // namespace shuhai
