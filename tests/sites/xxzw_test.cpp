// 星星中文: its addresses, and a failed fetch of either table site that shares its parser.
#include <gtest/gtest.h>

#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

TEST(XxzwSite, AddressesLieUnderFilesArticle)
{
    const Site& site = BuiltInSite("xxzw");
    const HostTable hosts = BuiltIns().DefaultHosts();
    const std::string host = "http://" + hosts.Get("HostXxzw");
    EXPECT_EQ(site.address(0, hosts), host + "/files/article/topallvisit/0/1.htm");
    EXPECT_EQ(site.address(9, hosts), host + "/files/article/topmasterupdate/0/1.htm");
    EXPECT_EQ(site.address(11, hosts), host + "/files/article/topsize/0/1.htm");
}

TEST(XxzwSite, FailedFetchGivesNoneForTheSiteBeingRefreshed)
{
    // 翠微居 and 星星中文 share one parser; each refresh gets its own "没有".
    HostTable hosts = BuiltIns().DefaultHosts();
    const std::string unreachable = "127.0.0.1:" + std::to_string(testing::RefusedPort());
    hosts.Override("HostCwj=" + unreachable + "\nHostXxzw=" + unreachable + "\n", "test");
    HttpClient client;
    for (const char* key : { "xxzw", "cwj" }) {
        FetchEnv env { hosts, "/nonexistent/", client, client };
        const ListResult result = FetchBookList(BuiltInSite(key), 7, env);
        EXPECT_EQ(result.entries, BookList { std::string(kNoneEntry) }) << key;
        EXPECT_FALSE(result.fetchError.empty()) << key;
    }
}

} // namespace
} // namespace shuhai
