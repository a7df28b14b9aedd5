// The example sites of today under --demo: added after the built-in sites, and every
// list of theirs read back from its sample page, characters beyond GBK included.
#include <gtest/gtest.h>

#include "demo/catalogue.h"
#include "demo/site_pages.h"
#include "scan/encoding.h"
#include "sites/refresh.h"
#include "sites/site_table.h"

namespace shuhai::demo {
namespace {

// SampleBody and ListBooks are given this same day, so the pages and the books expected on them
// are made for one date and the tests do not depend on the day they run.
constexpr std::chrono::sys_days kDay { std::chrono::year { 2026 } / std::chrono::December / 19 };

TEST(ExampleSites, ComeAfterTheBuiltInSitesOnlyWhenAsked)
{
    const SiteRegistry plain = LoadSites({});
    const SiteRegistry demo = LoadSites({}, true);
    // An ASSERT, as the lines below index the two places after the built-in sites.
    ASSERT_EQ(demo.sites.size(), plain.sites.size() + 2);
    EXPECT_TRUE(demo.skipped.empty()) << demo.skipped.front();
    EXPECT_EQ(plain.sites.back().key, "BookSky");
    EXPECT_EQ(demo.sites[plain.sites.size()].key, "jinri");
    EXPECT_EQ(demo.sites[plain.sites.size() + 1].key, "kaifang");
    // Pages count from 1: with n sites the last one has page n, not n - 1.
    EXPECT_EQ(demo.sites.back().page, static_cast<int>(demo.sites.size()));
}

TEST(ExampleSites, EveryListReadsBackItsBooks)
{
    const SiteRegistry demo = LoadSites({}, true);
    for (const std::string_view key : { "jinri", "kaifang" }) {
        const Site& site
            = *std::find_if(demo.sites.begin(), demo.sites.end(), [key](const Site& s) { return s.key == key; });
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i) {
            // The tick 5 and the day must match those given to SampleBody below, or the expected
            // books would be those of another fetch.
            const std::vector<SampleBook> books = ListBooks(ListKey(site, i), 5, kDay);
            // The list's books over its two pages.
            BookList entries;
            // Page 0 is read before page 1, since the entries are compared with the books index by
            // index.
            for (int page = 0; page < 2; ++page) {
                const BookList some
                    = ParseBody(site, i, SampleBody(site, i, 5, kDay, page), "http://www.jinri.example/rank/0/1.html");
                entries.insert(entries.end(), some.begin(), some.end());
            }
            ASSERT_EQ(entries.size(), books.size()) << key << ' ' << i;
            for (size_t n = 0; n < books.size(); ++n) {
                // Entries are GBK, so both sides are turned into UTF-8 before the search.
                const std::string entry = GbkToUtf8(entries[n]);
                EXPECT_NE(entry.find(GbkToUtf8(books[n].title)), std::string::npos) << entry;
                // A leftover "&amp;" would mean that the page's escaping reached the entry without
                // being undone.
                EXPECT_EQ(entry.find("&amp;"), std::string::npos) << entry;
            }
            // The characters GBK cannot write come through whole.
            EXPECT_NE(GbkToUtf8(entries[1]).find("『𠮷"), std::string::npos) << GbkToUtf8(entries[1]);
            EXPECT_NE(GbkToUtf8(entries[2]).find("🔥"), std::string::npos) << GbkToUtf8(entries[2]);
        }
    }
}

TEST(ExampleSites, TheHtmlPageHasABookWithoutItsAuthorAndLinksOfItsOwn)
{
    const SiteRegistry demo = LoadSites({}, true);
    const Site& site = demo.sites[demo.sites.size() - 2];
    const BookList entries = ParseBody(site, 0, SampleBody(site, 0, 5, kDay), "http://www.jinri.example/rank/0/1.html");
    // Guards the fixed indexes below. The fourth entry is the book without an author, which still
    // shows its empty brackets.
    ASSERT_GT(entries.size(), 4u);
    EXPECT_NE(GbkToUtf8(entries[3]).find("作者:【】"), std::string::npos) << GbkToUtf8(entries[3]);
    EXPECT_NE(GbkToUtf8(entries[0]).find(" http://www.jinri.example/book/1.html"), std::string::npos)
        << GbkToUtf8(entries[0]);
}

} // namespace
} // namespace shuhai::demo
