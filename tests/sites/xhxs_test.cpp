// 玄幻小说阅读网: its irregular list keys, and damaged pages.
#include <gtest/gtest.h>

#include "sites/site_table.h"
#include "support/gbk.h"
#include "support/malformed_pages.h"

namespace shuhai {
namespace {

BookList ParseXhxsPage(std::string_view page)
{
    return FindSite("xhxs")->parse(page, 0);
}

TEST(XhxsSite, AddressesKeepTheSitesOwnKeys)
{
    const Site& site = *FindSite("xhxs");
    const HostTable hosts = DefaultHosts();
    const std::string host = "http://" + hosts.Get("HostXhxs");
    const struct {
        int index;
        const char* path;
    } cases[] = {
        { 0, "/arttopallvisit/1.html" },
        { 3, "/arttopmouthvote/1.html" },
        { 8, "/cwjtopauthorupdate/1.html" },
        { 9, "/cwjtopmasterupdate/1.html" },
        { 10, "/arttopgoodnum//1.html" },
        { 11, "/arttopsize/1.html" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(site.address(c.index, hosts), host + c.path) << c.index;
}

TEST(XhxsPage, EndsOnDamagedPages)
{
    testing::ExpectEndsOnDamagedCopies(testing::ReadFixture("xhxs/10-goodnum.html"), "<tr>",
        [](std::string_view page) { return ParseXhxsPage(page); });
}

} // namespace
} // namespace shuhai
