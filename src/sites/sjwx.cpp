// 世纪文学: 12 rankings in 21 categories, one script with two query parameters; the
// page holds one table row of seven cells per book.
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

constexpr std::string_view kAnchor = "gridtop";
constexpr std::string_view kRegionEnd = "/table";
constexpr std::string_view kRow = "<tr>";
constexpr std::string_view kCellOpen = "<td>";
constexpr std::string_view kCellClose = "</td>";
constexpr std::string_view kLinkText = "\">"; // the text after a link's or cell's attributes
constexpr std::string_view kTextClose = "<";
constexpr std::string_view kLinkClose = "</a>";
constexpr std::string_view kAnyClose = "</";

// The anchor's result is not tested: without it, region end and first row are the
// first of the page. A page without a row after the anchor is an empty list; a row
// beyond the region end, or no region end at all (-1), is "没有". The region end is
// tested only through its row, so a page with neither is empty, not "没有".
constexpr FrameLayout kFrame {
    .anchor = kAnchor,
    .regionEnd = kRegionEnd,
    .row = kRow,
    .anchorMissing = OnMissing::NotTested,
    .regionEndMissing = OnMissing::NotTested,
    .firstRowMissing = OnMissing::EmptyList,
    .firstRowBeyondEnd = OnMissing::None,
};

struct Ranking {
    std::string_view name;
    std::string_view sortKey;
};

constexpr Ranking kRankings[] = {
    { "总排行榜", "allvisit" },
    { "月排行榜", "mouthvisit" },
    { "周排行榜", "weekvisit" },
    { "总推荐榜", "allvote" },
    { "月推荐榜", "mouthvote" },
    { "周推荐榜", "weekvote" },
    { "最新入库", "postdate" },
    { "最近更新", "lastupdate" },
    { "原创更新", "authorupdate" },
    { "转载更新", "masterupdate" },
    { "总收藏榜", "goodnum" },
    { "字数排行", "size" },
};

// Index = the class number of the address.
constexpr std::string_view kCategories[] = {
    "所有分类",
    "武侠小说",
    "科幻小说",
    "仙侠奇侠",
    "玄幻小说",
    "修真系列",
    "网游动漫",
    "都市言情",
    "现代文学",
    "情爱文学",
    "恐怖灵异",
    "纪实传记",
    "魔幻小说",
    "军事历史",
    "校园乱弹",
    "畅销小说",
    "生活娱乐",
    "影视图书",
    "诗词散文",
    "财经职场",
    "其他文学",
};

constexpr int kRankingCount = std::size(kRankings);

// Cells in page order: category, title, latest chapter, author, word count, update
// time, status; the entry puts the author before the chapter and the time before the
// word count.
std::string ReadRow(RowCursor& row)
{
    const std::string_view category = row.Take(kCellOpen, kCellClose);
    const std::string_view title = row.Take(kLinkText, kTextClose);
    const std::string_view chapter = row.Take(kLinkText, kLinkClose);
    const std::string_view author = row.Take(kCellOpen, kAnyClose);
    const std::string_view words = row.Take(kCellOpen, kAnyClose);
    const std::string_view time = row.Take(kLinkText, kAnyClose);
    const std::string_view status = row.Take(kLinkText, kAnyClose);
    using namespace label;
    return Compose({ kFieldOpen, category, kCloseSpace, kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace,
        kLatestChapter, chapter, kCloseSpace, kUpdateTime, time, kCloseSpace, kWordCount, words, kCloseSpace, kStatus,
        status, kClose });
}

BookList ParseSjwxPage(std::string_view page)
{
    return ScanFrame(page, kFrame, ReadRow);
}

} // namespace

Site SjwxSite()
{
    Site site;
    site.page = 2;
    site.key = "sjwx";
    site.caption = Gbk("世纪文学");
    site.folder = site.caption;
    for (const auto category : kCategories)
        for (const auto& ranking : kRankings)
            site.lists.push_back(Gbk(std::string(ranking.name) + "_" + std::string(category)));
    site.address = [](int index, const HostTable& hosts) {
        const std::string query = "/modules/article/toplist.php?sort="
            + std::string(kRankings[index % kRankingCount].sortKey) + "&class=" + std::to_string(index / kRankingCount);
        return HttpAddress(hosts, "HostSjwx", query);
    };
    site.parse = [](std::string_view page, int) { return ParseSjwxPage(page); };
    return site;
}

} // namespace shuhai
