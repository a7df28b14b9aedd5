// The texts of a list's failure.
#include "scan/list_failure.h"

namespace shuhai {
namespace {

// Turns a ListFailure into one line of text, in Chinese or in English. ChineseText and EnglishText
// put the host and the page count in front of a reason, which ChineseReason and EnglishReason
// choose by the failure's kind, and by its frame check when the kind is MarkerMissing.
// FrameFailure builds a failure of that last sort. The two languages run in parallel, so a new
// kind or check needs a case in both.
std::string ChineseReason(const ListFailure& f)
{
    switch (f.kind) {
    case FailureKind::None:
        return "";
    case FailureKind::HostNotFound:
        return "找不到主机";
    case FailureKind::ConnectionRefused:
        return "拒绝连接";
    case FailureKind::ConnectTimeout:
        return "连接超时";
    case FailureKind::StallTimeout:
        return "传输停滞超时";
    case FailureKind::TotalTimeout:
        return "下载超时";
    case FailureKind::HttpStatus:
        return "服务器回应 " + std::to_string(f.value);
    case FailureKind::TooLarge:
        return "页面超过 " + std::to_string(f.value) + " MB";
    case FailureKind::TooManyRedirects:
        return "重定向过多";
    case FailureKind::AskedToWait:
        return "服务器要求等待 " + std::to_string(f.value) + " 秒";
    case FailureKind::Other:
        return "下载失败";
    case FailureKind::MarkerMissing:
        // The page did arrive, so the reason depends on the check, which the second switch looks
        // at.
        break;
    }
    switch (f.check) {
    case FrameCheck::Anchor:
        return "页面已改版：找不到榜单开头";
    case FrameCheck::RegionEnd:
        return "页面已改版：找不到榜单结尾";
    case FrameCheck::FirstRow:
        return "页面已改版：找不到第一本书";
    case FrameCheck::FirstRowBeyondEnd:
        return "页面已改版：第一本书在榜单之外";
    case FrameCheck::None:
        break;
    }
    // Reached for MarkerMissing without a check, a pair that FrameFailure itself does not build.
    return "页面已改版";
}

std::string EnglishReason(const ListFailure& f)
{
    // Shared by the connect and total timeouts: a value of 15 gives " after 15 s".
    const std::string seconds = " after " + std::to_string(f.value) + " s";
    switch (f.kind) {
    case FailureKind::None:
        return "";
    case FailureKind::HostNotFound:
        return "host not found";
    case FailureKind::ConnectionRefused:
        return "connection refused";
    case FailureKind::ConnectTimeout:
        return "connect timed out" + seconds;
    case FailureKind::StallTimeout:
        return "transfer stalled, nothing arrived for " + std::to_string(f.value) + " s";
    case FailureKind::TotalTimeout:
        return "page not complete" + seconds;
    case FailureKind::HttpStatus:
        return "HTTP status " + std::to_string(f.value);
    case FailureKind::TooLarge:
        return "the page is larger than " + std::to_string(f.value) + " MB";
    case FailureKind::TooManyRedirects:
        return "too many redirects";
    case FailureKind::AskedToWait:
        return "the server asked to wait " + std::to_string(f.value) + " s";
    case FailureKind::Other:
        // The detail goes out word for word, where the Chinese text has a fixed phrase.
        return f.detail;
    case FailureKind::MarkerMissing:
        break;
    }
    switch (f.check) {
    case FrameCheck::Anchor:
        return "page changed: the list's anchor is not found";
    case FrameCheck::RegionEnd:
        return "page changed: the list's end marker is not found";
    case FrameCheck::FirstRow:
        return "page changed: the first row is not found";
    case FrameCheck::FirstRowBeyondEnd:
        return "page changed: the first row lies beyond the list's end";
    case FrameCheck::None:
        break;
    }
    return "page changed";
}

} // namespace

ListFailure FrameFailure(FrameCheck check, std::string host)
{
    // A check of None gives a default failure, so failed() is false and the host is dropped.
    if (check == FrameCheck::None)
        return {};
    ListFailure failure;
    failure.kind = FailureKind::MarkerMissing;
    failure.host = std::move(host);
    failure.check = check;
    return failure;
}

std::string ChineseText(const ListFailure& failure)
{
    const std::string page = failure.page == 0 ? std::string()
                                               : "\xE7\xAC\xAC" + std::to_string(failure.page) + "/"
            + std::to_string(failure.pages) + "\xE9\xA1\xB5 "; // 第3/5页
    // Without a failure the host is left out even if it is set, so a default ListFailure gives an
    // empty text.
    if (!failure.failed() || failure.host.empty())
        return page + ChineseReason(failure);
    return failure.host + " " + page + ChineseReason(failure);
}

std::string EnglishText(const ListFailure& failure)
{
    // Page 0 means the failure is not tied to one page. With page 3, pages 5 and status 404, the
    // text after the host is ": page 3 of 5: HTTP status 404".
    const std::string page = failure.page == 0
        ? std::string()
        : "page " + std::to_string(failure.page) + " of " + std::to_string(failure.pages) + ": ";
    if (!failure.failed() || failure.host.empty())
        return page + EnglishReason(failure);
    return failure.host + ": " + page + EnglishReason(failure);
}

} // namespace shuhai
