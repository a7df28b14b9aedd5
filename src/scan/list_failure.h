// Why a ranking list came out as "没有" or empty: what went wrong in its fetch or the
// frame's checks, with a short text for the window and one for the command line.
#pragma once

#include <string>
#include <string_view>

#include "scan/frame.h"

namespace shuhai {

enum class FailureKind {
    None,
    HostNotFound,
    ConnectionRefused,
    ConnectTimeout, // no connection within the connect bound
    StallTimeout, // the transfer delivered (almost) nothing for the stall bound
    TotalTimeout, // the page took longer than the total bound
    HttpStatus, // an answer of 400 or more; `value` is the status
    TooLarge, // `value` is the limit in MB
    TooManyRedirects,
    AskedToWait, // 429 or 503 with a Retry-After the batch did not wait out; `value` in s
    Other, // any other fetch or storage error; `detail` says which
    MarkerMissing, // the page arrived; `check` is the frame's check that ended the parse
};

struct ListFailure {
    FailureKind kind = FailureKind::None;
    std::string host; // the host the list's address names (host or host:port)
    long value = 0; // the HTTP status, the size limit in MB or the bound in seconds
    FrameCheck check = FrameCheck::None;
    std::string detail;
    // For a list over several pages whose later page failed: that page's count, and how
    // many pages the list may have.
    int page = 0;
    int pages = 0;

    bool failed() const { return kind != FailureKind::None; }
};

// The failure of a page that arrived but failed the frame check `check`; none for
// FrameCheck::None.
ListFailure FrameFailure(FrameCheck check, std::string host);

// For the window, UTF-8: "www.xs520.com 连接超时".
std::string ChineseText(const ListFailure& failure);

// For the command line: "www.xs520.com: connect timed out after 15 s".
std::string EnglishText(const ListFailure& failure);

} // namespace shuhai
