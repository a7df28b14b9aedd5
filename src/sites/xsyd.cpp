// 小说阅读网: eleven fixed pages, the last holding two ranked lists.
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// Both modes.
constexpr std::string_view kAnchor = "<!--\xD5\xBE\xC4\xDA\xB9\xAB\xB8\xE6-->"; // <!--站内公告-->

// List mode.
constexpr std::string_view kListEnd = "pagehe";
constexpr std::string_view kListRow = "<li>";
constexpr std::string_view kListTitleOpen = "<b>";
constexpr std::string_view kListTitleClose = "</b>";
constexpr std::string_view kListAuthorOpen = "<em>";
constexpr std::string_view kListAuthorClose = "</em>";
constexpr std::string_view kListSummaryOpen = "</h2>";
constexpr std::string_view kListSummaryClose = "<div";

// Two-section mode.
constexpr std::string_view kBlockStart = "ulclass";
constexpr std::string_view kBlockEnd = "/ul";
constexpr std::string_view kTopRow = "<li"; // no closing bracket here
constexpr std::string_view kTopTitleOpen = "_blank\">";
constexpr std::string_view kTopTitleClose = "</a>";
constexpr std::string_view kTopCellOpen = "\">";
constexpr std::string_view kTopCellClose = "</div>";
constexpr std::string_view kWeekHeader = "\xD6\xDC\xB5\xE3\xBB\xF7\xB0\xF1--------->"; // 周点击榜--------->
constexpr std::string_view kTotalHeader = "\xD7\xDC\xCD\xC6\xBC\xF6\xB0\xF1--------->"; // 总推荐榜--------->
constexpr std::string_view kBlankLine = " ";

// The list whose page holds the two ranked lists.
constexpr int kTopListIndex = 10;

struct XsydList {
    std::string_view name;
    std::string_view path;
};

constexpr XsydList kLists[] = {
    { "新到小说", "/lastupdate.html" },
    { "最近更新的出版小说", "/ch/21.html" },
    { "网站推荐小说", "/commendatc.html" },
    { "小说排名", "/pop.html" },
    { "热门小说", "/hot.html" },
    { "全本推荐", "/qbtj.html" },
    { "编辑推荐", "/bjtj.html" },
    { "短篇推荐", "/dptj.html" },
    { "周排行榜", "/views/week.html" },
    { "月排行榜", "/views/month.html" },
    { "周点击榜&总推荐榜", "/top.html" },
};

std::string ReadListRow(RowCursor& row)
{
    const std::string_view title = row.Take(kListTitleOpen, kListTitleClose);
    const std::string_view author = row.Take(kListAuthorOpen, kListAuthorClose);
    std::string summary(row.Take(kListSummaryOpen, kListSummaryClose));
    // The summary wraps over several lines of the page; one entry is one line.
    StripBlanks(summary);
    using namespace label;
    return Compose({ kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace, kSummary, summary, kClose });
}

std::string ReadTopRow(RowCursor& row)
{
    const std::string_view title = row.Take(kTopTitleOpen, kTopTitleClose);
    const std::string_view author = row.Take(kTopCellOpen, kTopCellClose);
    const std::string_view third = row.Take(kTopCellOpen, kTopCellClose);
    const std::string_view clicks = row.Take(kTopCellOpen, kTopCellClose);
    using namespace label;
    return Compose({ kFieldOpen, third, kCloseTwoSpaces, kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace,
        kClickCount, clicks, kClose });
}

} // namespace

// The two ranked lists of the top page, each under its header. `cursor` is the
// anchor offset (or -1). A missing block start or block end ends the whole parse;
// the entries of an earlier section stay.
BookList ParseXsydTop(std::string_view page, Offset cursor)
{
    BookList entries;
    Offset previousEnd = cursor;
    for (int section = 0; section < 2; ++section) {
        // The second block is sought from the first block's end, not from where the
        // first block's rows stopped.
        const Offset blockStart = FindMarker(kBlockStart, page, previousEnd);
        if (blockStart == kNotFound)
            break;
        const Offset blockEnd = FindMarker(kBlockEnd, page, blockStart);
        if (blockEnd == kNotFound)
            break;
        const Offset first = FindMarker(kTopRow, page, blockStart);
        if (section == 0) {
            entries.emplace_back(kWeekHeader);
        } else {
            for (int i = 0; i < 3; ++i)
                entries.emplace_back(kBlankLine);
            entries.emplace_back(kTotalHeader);
        }
        ScanRows(page, kTopRow, first, blockEnd, ReadTopRow, entries);
        previousEnd = blockEnd;
    }
    return entries;
}

// List mode reads the rows between the anchor and "pagehe"; the two-section mode
// hands the page to ParseXsydTop from the anchor.
BookList ParseXsydPage(std::string_view page, bool twoSections)
{
    if (twoSections)
        return ParseXsydTop(page, FindMarker(kAnchor, page, kAnchorSearchStart));
    const FrameLayout layout {
        .anchor = kAnchor,
        .regionEnd = kListEnd,
        .row = kListRow,
        // Without the anchor the rows are sought from the start of the page.
        .anchorMissing = OnMissing::NotTested,
        .regionEndMissing = OnMissing::None,
        .firstRowMissing = OnMissing::None,
        .firstRowBeyondEnd = OnMissing::None,
    };
    return ScanFrame(page, layout, ReadListRow);
}

Site XsydSite()
{
    Site site;
    site.page = 3;
    site.key = "xsyd";
    site.caption = Gbk("小说阅读网");
    site.folder = site.caption;
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXsyd", kLists[index].path); };
    site.parse = [](std::string_view page, int index) { return ParseXsydPage(page, index == kTopListIndex); };
    return site;
}

} // namespace shuhai
