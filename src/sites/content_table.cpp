// The table sites' shared list names and parser.
#include "sites/content_table.h"

#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// Reads the ranking tables of sites that share one page layout, with the markers that differ
// passed in as ContentTableMarkers. ScanFrame finds the table and its rows; the row function takes
// the cells in page order on one RowCursor and composes the entry. The order of the takes matters,
// since the same marker can open more than one cell.
constexpr std::string_view kAnchor = "<div id=\"content\">";
constexpr std::string_view kRegionEnd = "</table>";
constexpr std::string_view kRow = "<tr>";
constexpr std::string_view kLink = "_blank\">";
constexpr std::string_view kLinkEnd = "</a>";
constexpr std::string_view kCell = "<td";
constexpr std::string_view kCellEnd = "</td>";
constexpr std::string_view kPlainAuthor = "\"odd\">";
constexpr std::string_view kNbsp = "&nbsp;";

// Date and status open with the same marker, so only the order in which they are taken tells them
// apart.
constexpr ContentTableMarkers kCwjXxzwMarkers {
    .titleOpen = kLink,
    .wordCountOpen = "\"even\">",
    .dateOpen = "\"center\">",
    .statusOpen = "\"center\">",
};

constexpr ContentTableMarkers kXhxsMarkers {
    .titleOpen = ".html\">",
    .wordCountOpen = "even\">",
    .dateOpen = "center\">",
    .statusOpen = {},
};

} // namespace

std::vector<std::string> ContentTableLists()
{
    return GbkList({ "总排行榜", "总推荐榜", "月排行榜", "月推荐榜", "周排行榜", "周推荐榜", "最新入库", "最近更新",
        "原创更新", "转载更新", "总收藏榜", "字数排行" });
}

BookList ParseContentTable(std::string_view page, const ContentTableMarkers& markers)
{
    const FrameLayout layout { .anchor = kAnchor, .regionEnd = kRegionEnd, .row = kRow };
    return ScanFrame(page, layout, [&markers](RowCursor& row) {
        const std::string_view title = row.Take(markers.titleOpen, kLinkEnd);
        std::string chapter(row.Take(kLink, kLinkEnd));
        // The chapter is a string of its own because ReplaceAll changes it in place, which a view
        // of the page does not allow.
        ReplaceAll(chapter, kNbsp, " ");
        // The author cell holds a link or plain text; it is a link only when the next
        // link starts before the cell ends.
        row.MoveTo(kCell);
        // With the cell's end at 90, a link at 40 is the author's; one at 130 belongs to a later
        // cell, and the author is read as plain text.
        const Offset cellEnd = row.Find(kCellEnd);
        const Offset link = row.Find(kLink);
        const bool linked = cellEnd != kNotFound && link != kNotFound && link < cellEnd;
        const std::string_view author = linked ? row.Take(kLink, kLinkEnd) : row.Take(kPlainAuthor, kCellEnd);
        const std::string_view words = row.Take(markers.wordCountOpen, kCellEnd);
        const std::string_view date = row.Take(markers.dateOpen, kCellEnd);
        using namespace label;
        std::string entry = Compose({ kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace, kLatestChapter,
            chapter, kClose, kWordCount, words, kClose, kUpdateDate, date, kClose });
        // Status is taken last because its cell follows the date's; with kXhxsMarkers the marker
        // is empty and the entry ends at the date.
        if (!markers.statusOpen.empty())
            entry += Compose({ kStatus, row.Take(markers.statusOpen, kCellEnd), kClose });
        return entry;
    });
}

BookList ParseContentTablePage(std::string_view page)
{
    return ParseContentTable(page, kCwjXxzwMarkers);
}

BookList ParseXhxsPage(std::string_view page)
{
    return ParseContentTable(page, kXhxsMarkers);
}

} // namespace shuhai
