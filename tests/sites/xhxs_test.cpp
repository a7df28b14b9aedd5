// 玄幻小说阅读网: its irregular list keys, and damaged pages.
#include <gtest/gtest.h>

#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/malformed_pages.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

BookList ParseXhxsPage(std::string_view page)
{
    return BuiltInSite("xhxs").parse(page, 0);
}

TEST(XhxsSite, AddressesKeepTheSitesOwnKeys)
{
    const Site& site = BuiltInSite("xhxs");
    const HostTable hosts = BuiltIns().DefaultHosts();
    // Only the paths are fixed below; the host comes from the same table that address() receives,
    // so a changed default host breaks no case.
    const std::string host = "http://" + hosts.Get("HostXhxs");
    const struct {
        int index;
        // Compared character for character: index 10 must keep both slashes in
        // "/arttopgoodnum//1.html", and 8 and 9 begin with "cwj" where the other cases begin with
        // "art".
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
    // "<tr>" is the row marker: a damaged copy may give at most one entry for each.
    testing::ExpectEndsOnDamagedCopies(testing::ReadFixture("xhxs/10-goodnum.html"), "<tr>",
        [](std::string_view page) { return ParseXhxsPage(page); });
}

} // namespace
} // namespace shuhai
