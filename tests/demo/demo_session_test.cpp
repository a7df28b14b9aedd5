// The --demo set-up: its own data folder and clock, and fetches that pass by a proxy
// the environment names, the page-file download's included.
#include "demo/demo_session.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "scan/fetch.h"
#include "scan/files.h"
#include "scan/page_file.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/temp_dir.h"

namespace shuhai::demo {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

TEST(DemoSession, KeepsItsFilesApartAndNoFetchUsesAProxy)
{
    testing::TempDir dir;
    // A proxy that refuses every connection: a fetch through it would fail.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    {
        DemoSession session(dir.root(), BuiltIns().sites, BuiltIns().DefaultHosts());
        EXPECT_EQ(session.dataRoot(), dir.root() + "demo/");
        HostTable hosts(BuiltIns().HostDefaults());
        hosts.Override(session.hostLines(), "test");
        HttpClient client;
        HttpClient downloader(HttpOptions { .useSystemProxy = true });
        FetchEnv env { hosts, session.dataRoot(), client, downloader };
        const Site& qidian = BuiltInSite("qidian");
        const ListResult result = FetchBookList(qidian, 8, env); // the list whose host takes "www."
        EXPECT_EQ(result.fetchError, "");
        EXPECT_GT(result.entries.size(), size_t { 1 });
        EXPECT_TRUE(FileExists(PageFilePath(session.dataRoot())));
        EXPECT_TRUE(FileExists(DemoClockPath(session.dataRoot())));
    }
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
}

} // namespace
} // namespace shuhai::demo
