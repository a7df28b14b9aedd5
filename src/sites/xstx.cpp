// 小说天下: three kinds of ranking, each over all books and nine categories.
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// The table's tags are upper case; only the first lower-case link ends the region.
constexpr std::string_view kAnchor = "\xCA\xE9\xC3\xFB"; // 书名
constexpr std::string_view kRegionEnd = "<a href=";
constexpr std::string_view kRow = "_blan"; // also the start of a longer word
constexpr std::string_view kLinkOpen = "k>";
constexpr std::string_view kLinkClose = "</A>";
constexpr std::string_view kCell = "<TD";
constexpr std::string_view kCellOpen = ">";
constexpr std::string_view kCellClose = "</TD>";
constexpr std::string_view kChapterOpen = "gray>";
constexpr std::string_view kChapterClose = "</FONT>";
// From the "</TD>" that closes the date to the second byte after it, so that the
// status is found even when the next cell's tag follows the date directly.
constexpr Offset kDateToStatus = 6;

struct Kind {
    std::string_view name; // ends the list name
    std::string_view word; // in the page name
};

constexpr Kind kKinds[] = { { "点击榜", "click" }, { "推荐榜", "vote" }, { "更新榜", "posttime" } };

// Position 0 is all books; 1 to 9 are the categories 950 to 958.
constexpr std::string_view kCategories[] = {
    "总",
    "玄幻小说",
    "修真小说",
    "架空历史",
    "体育小说",
    "网游小说",
    "都市小说",
    "言情小说",
    "武侠小说",
    "科幻小说",
};

constexpr int kPerKind = std::size(kCategories);

std::string PagePath(int index)
{
    const std::string word(kKinds[index / kPerKind].word);
    const int position = index % kPerKind;
    if (position == 0)
        return "/top_" + word + ".shtml";
    return "/top_95" + std::to_string(position - 1) + "_" + word + ".shtml";
}

std::string ReadRow(RowCursor& row)
{
    const std::string_view title = row.Take(kLinkOpen, kLinkClose);
    const std::string_view author = row.Take(kLinkOpen, kLinkClose);
    row.MoveTo(kCell);
    const std::string_view clicks = row.Take(kCellOpen, kCellClose);
    const std::string_view chapter = row.Take(kChapterOpen, kChapterClose);
    row.MoveTo(kCell);
    const std::string_view date = row.Take(kCellOpen, kCellClose);
    row.Advance(kDateToStatus);
    const std::string_view status = row.Take(kCellOpen, kCellClose);
    using namespace label;
    return Compose({ kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace, kClicks, clicks, kClose,
        kLatestChapter, chapter, kClose, kUpdateDate, date, kClose, kStatus, status, kClose });
}

} // namespace

// A page without "书名" or without a row after it is "没有"; a page whose region end
// is missing, or whose first row lies beyond it, gives an empty list.
BookList ParseXstxPage(std::string_view page)
{
    const FrameLayout layout {
        .anchor = kAnchor,
        .regionEnd = kRegionEnd,
        .row = kRow,
        .anchorMissing = OnMissing::None,
        // A missing region end is not tested by itself: the first-row test comes
        // first, and after it a region end of -1 lies before any row.
        .regionEndMissing = OnMissing::NotTested,
        .firstRowMissing = OnMissing::None,
        .firstRowBeyondEnd = OnMissing::EmptyList,
    };
    return ScanFrame(page, layout, ReadRow);
}

Site XstxSite()
{
    Site site;
    site.page = 5;
    site.key = "xstx";
    site.caption = Gbk("小说天下");
    site.folder = site.caption;
    for (const auto& kind : kKinds)
        for (const auto category : kCategories)
            site.lists.push_back(Gbk(std::string(category) + std::string(kind.name)));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXstx", PagePath(index)); };
    site.parse = [](std::string_view page, int) { return ParseXstxPage(page); };
    return site;
}

} // namespace shuhai
