// Why a list came out as "没有" or empty: which marker of the site's definition was
// missing (steps and built-in forms), a UTF-8 page that does not decode, and a failed
// fetch, each naming the list's host; a full list names nothing.
#include <gtest/gtest.h>

#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/site_test.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;
using testing::kPad;

FetchResult Arrived(std::string body)
{
    FetchResult page;
    page.status = FetchStatus::Ok;
    page.httpStatus = 200;
    page.body = std::move(body);
    return page;
}

TEST(ListResult, NamesTheMissingMarkerOrTheRouteThatFailed)
{
    struct Case {
        const char* site;
        std::string body;
        FailureKind kind;
        FrameCheck check;
        bool failure() const { return kind != FailureKind::None; }
    };
    const std::string xs520Row = G("<tr><td>a</td></tr>");
    const Case cases[] = {
        // 小说520's steps: anchor 类别, region end </table>, rows <tr>.
        { "xs520", kPad + "<html>no list</html>", FailureKind::MarkerMissing, FrameCheck::Anchor },
        { "xs520", kPad + G("类别") + xs520Row, FailureKind::MarkerMissing, FrameCheck::RegionEnd },
        { "xs520", kPad + G("类别") + "</table>", FailureKind::MarkerMissing, FrameCheck::FirstRow },
        { "xs520", kPad + G("类别") + "</table>" + xs520Row, FailureKind::MarkerMissing,
            FrameCheck::FirstRowBeyondEnd },
        { "xs520", kPad + G("类别") + xs520Row + "</table>", FailureKind::None, FrameCheck::None },
        // 起点中文网's script form: no row is an empty list, for want of the first row.
        { "qidian", kPad + "<script></script>", FailureKind::MarkerMissing, FrameCheck::FirstRow },
        // 快眼看书's value form, through the UTF-8 route.
        { "BookSky", kPad + "no list", FailureKind::MarkerMissing, FrameCheck::Anchor },
    };
    for (const Case& c : cases) {
        const Site& site = BuiltInSite(c.site);
        const ListResult result = ListFromPage(site, 0, Arrived(c.body), "host.example:81");
        EXPECT_EQ(result.failure.kind, c.kind) << c.site << ": " << c.body;
        EXPECT_EQ(result.failure.check, c.check) << c.site << ": " << c.body;
        EXPECT_EQ(result.failure.host, c.failure() ? "host.example:81" : "") << c.site;
        EXPECT_EQ(result.hasEntries(), !c.failure()) << c.site << ": " << c.body;
        // The entries are what the parse alone gives.
        EXPECT_EQ(result.entries, ParseBody(site, 0, c.body)) << c.site;
        // The snapshot of a failed list is recorded with the reason `check` gives.
        EXPECT_EQ(result.failureText(), c.failure() ? EnglishText(result.failure) : "") << c.site;
    }
}

TEST(ListResult, AFailedFetchKeepsItsKindAndGetsTheHost)
{
    const Site& site = BuiltInSite("xs520");
    FetchResult refused;
    refused.failure.kind = FailureKind::ConnectionRefused;
    refused.failure.host = "www.xs520.com";
    refused.error = EnglishText(refused.failure);
    ListResult result = ListFromPage(site, 0, refused, "other");
    EXPECT_EQ(result.entries, BookList { G("没有") });
    EXPECT_EQ(ChineseText(result.failure), "www.xs520.com 拒绝连接");
    EXPECT_EQ(result.fetchError, "www.xs520.com: connection refused");

    // A failure without a kind (a storage error of the page-file route) is "other",
    // with the list's host.
    FetchResult storage;
    storage.error = "cannot write tmp.htm";
    result = ListFromPage(site, 0, storage, "www.xs520.com");
    EXPECT_EQ(EnglishText(result.failure), "www.xs520.com: cannot write tmp.htm");

    FetchResult cancelled;
    cancelled.status = FetchStatus::Cancelled;
    EXPECT_TRUE(ListFromPage(site, 0, cancelled, "www.xs520.com").cancelled);
}

} // namespace
} // namespace shuhai
