// 言情小说吧: five lists, one page of "/top.php" each; stored under the folder "小说吧".
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// The row marker is also the anchor; there is no region end, the rows run to the
// end of the page.
constexpr std::string_view kRow = "<td>\xA1\xA4"; // <td>·  (GBK middle dot, six bytes)
constexpr std::string_view kTitleOpen = "\xA1\xB6"; // 《
constexpr std::string_view kTitleClose = "\xA1\xB7"; // 》
constexpr std::string_view kCellOpen = "<td>";
constexpr std::string_view kCellClose = "</td>";
constexpr std::string_view kAuthorOpen = ".html>";
constexpr std::string_view kAuthorClose = "</a>";
constexpr std::string_view kCountOpen = "center>";

struct Xs8List {
    std::string_view name;
    std::string_view query;
};

constexpr Xs8List kLists[] = {
    { "总点击榜", "/top.php?k=hz" },
    { "本站强推", "/top.php?k=recommend" },
    { "周点击榜", "/top.php?k=hw" },
    { "月点击榜", "/top.php?k=hm" },
    { "推荐排行", "/top.php?k=vote" },
};

std::string ReadRow(RowCursor& row)
{
    const std::string_view title = row.Take(kTitleOpen, kTitleClose);
    row.Take(kCellOpen, kCellClose); // a cell the list does not show
    std::string series(row.Take(kCellOpen, kCellClose));
    StripBlanks(series);
    const std::string_view author = row.Take(kAuthorOpen, kAuthorClose);
    const std::string_view roles = row.Take(kCellOpen, kCellClose);
    const std::string_view votes = row.Take(kCountOpen, kCellClose);
    const std::string_view clicks = row.Take(kCountOpen, kCellClose);
    // The author is cut fourth but shown right after the title.
    return Compose({ label::kTitleOpen, title, label::kTitleClose, label::kAuthor, author, label::kCloseSpace,
        label::kSeries, series, label::kClose, label::kLeadingRoles, roles, label::kClose, label::kVoteCount, votes,
        label::kClose, label::kClickCount, clicks, label::kClose });
}

} // namespace

// Every "<td>·" from offset 100 to the end of the page starts a row; a page without
// one is "没有".
BookList ParseXs8Page(std::string_view page)
{
    const FrameLayout layout {
        .anchor = {}, // the row marker is searched from offset 100
        .regionEnd = {}, // rows up to the end of the page
        .row = kRow,
        .firstRowMissing = OnMissing::None,
    };
    return ScanFrame(page, layout, ReadRow);
}

Site Xs8Site()
{
    Site site;
    site.page = 4;
    site.key = "xs8";
    site.caption = Gbk("言情小说吧");
    site.folder = Gbk("小说吧");
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXs8", kLists[index].query); };
    site.parse = [](std::string_view page, int) { return ParseXs8Page(page); };
    return site;
}

} // namespace shuhai
