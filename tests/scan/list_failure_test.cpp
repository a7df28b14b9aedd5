// The texts of a list's failure for the window and the command line.
#include <gtest/gtest.h>

#include "scan/list_failure.h"

namespace shuhai {
namespace {

TEST(ListFailure, TextsNameTheHostAndTheReason)
{
    ListFailure timeout;
    timeout.kind = FailureKind::ConnectTimeout;
    timeout.host = "www.xs520.com";
    timeout.value = 15;
    EXPECT_EQ(ChineseText(timeout), "www.xs520.com 连接超时");
    EXPECT_EQ(EnglishText(timeout), "www.xs520.com: connect timed out after 15 s");

    ListFailure status;
    status.kind = FailureKind::HttpStatus;
    status.host = "127.0.0.1:8080";
    status.value = 503;
    EXPECT_EQ(ChineseText(status), "127.0.0.1:8080 服务器回应 503");
    EXPECT_EQ(EnglishText(status), "127.0.0.1:8080: HTTP status 503");

    ListFailure busy;
    busy.kind = FailureKind::AskedToWait;
    busy.host = "www.xs520.com";
    busy.value = 999999;
    EXPECT_EQ(ChineseText(busy), "www.xs520.com 服务器要求等待 999999 秒");
    EXPECT_EQ(EnglishText(busy), "www.xs520.com: the server asked to wait 999999 s");

    // A page that arrived but has changed reads differently from a dead host.
    const ListFailure changed = FrameFailure(FrameCheck::Anchor, "www.xs520.com");
    EXPECT_EQ(ChineseText(changed), "www.xs520.com 页面已改版：找不到榜单开头");
    EXPECT_EQ(EnglishText(changed), "www.xs520.com: page changed: the list's anchor is not found");
    EXPECT_FALSE(FrameFailure(FrameCheck::None, "www.xs520.com").failed());
    EXPECT_EQ(ChineseText({}), "");
}

} // namespace
} // namespace shuhai
