// 多玩文学博客: one list on one fixed page, in UTF-8, a table body of book rows.
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

constexpr std::string_view kAnchor = "<tbody>";
constexpr std::string_view kRegionEnd = "</tbody>";
constexpr std::string_view kRow = "<tr>";
constexpr std::string_view kCellEnd = "</td>";
constexpr std::string_view kLink = "_blank>";
constexpr std::string_view kLinkEnd = "</a>";
// The row's second link is passed over: the cursor goes just past its "_blank", so
// that the next link search cannot stop there.
constexpr std::string_view kSkippedLink = "_blank";
constexpr Offset kSkippedLinkLength = 6;
constexpr std::string_view kDateOpen = "\">";

BookList ParseDwwxPage(std::string_view page)
{
    // A table body without rows is an empty list, not "没有".
    const FrameLayout layout { .anchor = kAnchor,
        .regionEnd = kRegionEnd,
        .row = kRow,
        .firstRowMissing = OnMissing::EmptyList,
        .firstRowBeyondEnd = OnMissing::EmptyList };
    return ScanFrame(page, layout, [](RowCursor& row) {
        row.MoveTo(kCellEnd); // past the first cell
        const std::string_view lead = row.Take(kLink, kLinkEnd);
        row.MoveTo(kSkippedLink, kSkippedLinkLength);
        const std::string_view title = row.Take(kLink, kLinkEnd);
        const std::string_view chapter = row.Take(kLink, kLinkEnd);
        const std::string_view date = row.Take(kDateOpen, kCellEnd);
        using namespace label;
        return Compose({ kFieldOpen, lead, kClose, kTitleOpen, title, kTitleClose, kLatestChapter, chapter, kClose,
            kUpdateDate, date, kClose });
    });
}

} // namespace

Site DwwxSite()
{
    Site site;
    site.page = 9;
    site.key = "dwwx";
    site.caption = Gbk("多玩文学博客");
    site.folder = site.caption;
    site.lists = GbkList({ "网络人气" });
    site.route = PageRoute::Utf8;
    // Every list leads to the one page.
    site.address
        = [](int, const HostTable& hosts) { return HttpAddress(hosts, "HostDwwx", "/include/taxis/all_1.html"); };
    site.parse = [](std::string_view text, int) { return ParseDwwxPage(text); };
    return site;
}

} // namespace shuhai
