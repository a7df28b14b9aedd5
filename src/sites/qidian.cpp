// 起点中文网: 32 lists on two hosts, fetched through the page file, in two page forms:
// script calls "new Book(...)" and span-marked table rows on the women's channel.
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// Script form: one "new Book(...)" call per book, its arguments quoted with "'".
constexpr std::string_view kScriptRow = "new Book";
constexpr std::string_view kArgument = ",'"; // the start of a quoted argument
constexpr std::string_view kQuote = "'";

// Span form: one table row per book, opened by its category span.
constexpr std::string_view kSpanRow = "<span class='normalFont'";
constexpr std::string_view kCategoryOpen = "[";
constexpr std::string_view kCategoryClose = "]";
constexpr std::string_view kTitleAttr = "title"; // the book link, then the chapter link
constexpr std::string_view kTargetAttr = "target"; // the author link
constexpr std::string_view kTextOpen = ">";
constexpr std::string_view kTextClose = "<";
constexpr std::string_view kTimeOpen = "'>";

enum class QidianMode {
    Script,
    SpansAuthorFirst, // the author link before the update time
    SpansTimeFirst, // the update time before the author link
};

struct QidianList {
    std::string_view name;
    std::string_view host; // host setting
    bool www; // "www." before the host
    std::string_view path;
    QidianMode mode = QidianMode::Script;
};

constexpr QidianList kLists[] = {
    { "书友推荐榜", "HostQidian", false, "/Book/BookStore.aspx?Type=Cmd&F=W" },
    { "书友点击榜", "HostQidian", false, "/Book/BookStore.aspx?Type=Hit&F=W" },
    { "总收藏榜", "HostQidian", false,
        "/Book/BookStore.aspx?Type=0&ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=9&P=All" },
    { "新书周榜", "HostQidian", false, "/Book/BookPotentialList.aspx?Type=Book" },
    { "新人周榜", "HostQidian", false, "/Book/BookPotentialList.aspx?Type=Author" },
    { "VIP更新榜", "HostQidian", false, "/Book/VipBookUpdateList.aspx" },
    { "女频周点榜", "HostQidianWomen", false, "/MMWeb//TopTen.aspx?type=3", QidianMode::SpansAuthorFirst },
    { "女频周推榜", "HostQidianWomen", false, "/MMWeb//TopTen.aspx?type=6", QidianMode::SpansAuthorFirst },
    { "玄幻奇幻榜", "HostQidian", true, "/Book/BookSortList.aspx?Type=Hit&ChannelId=1&F=W" },
    { "武侠仙侠榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=2&F=W" },
    { "都市言情榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=3&F=W" },
    { "历史军事榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=4&F=W" },
    { "游戏竞技榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=5&F=W" },
    { "科幻灵异榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=6&F=W" },
    { "专题收录榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=speccol" },
    { "总点击榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=1&P=All" },
    { "总推荐榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=3&P=All" },
    { "月点击榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=2&P=All" },
    { "月推荐榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=4&P=All" },
    { "周点击榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=7&P=All" },
    { "周推荐榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=8&P=All" },
    { "总字数榜", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=5&P=All" },
    { "入站时间", "HostQidian", false,
        "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=6&P=All" },
    { "女频PK榜", "HostQidianWomen", false, "/MMWeb/PKList.aspx", QidianMode::SpansTimeFirst },
    { "女频月票榜", "HostQidianWomen", false, "/MMWeb//MMBookSortList.aspx?Type=MV", QidianMode::SpansTimeFirst },
    { "图书频道周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=10&F=W" },
    { "图书频道周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=10&F=W" },
    { "同人周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=8&F=W" },
    { "同人周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=8&F=W" },
    { "出版周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=30&F=W" },
    { "出版周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=30&F=W" },
    { "全本回顾榜", "HostQidian", false, "/Book/BookStore.aspx?Type=1" },
};

// The entry of both forms: the five fields in one order, whatever the page order.
std::string QidianEntry(std::string_view category, std::string_view title, std::string_view author,
    std::string_view chapter, std::string_view time)
{
    using namespace label;
    return Compose({ kFieldOpen, category, kCloseSpace, kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace,
        kLatestChapter, chapter, kCloseSpace, kUpdateTime, time, kClose });
}

// One "new Book(...)" row. On a call whose arguments after the first are all quoted
// and separated by single commas, the steps take arguments 2, 4, 7, 11 and 12; a
// missing ",'" leaves the cursor at 0 (+1), so the search starts again at the top.
//
// Most calls are that regular: the quoted arguments 2 to 12 follow each other with a
// single comma between them and no quote inside. Such a row is read in one pass over
// its quotes, which ends where the steps would; any other row takes the steps.
std::string ReadScriptRow(RowCursor& row)
{
    constexpr int kQuoted = 11; // arguments 2 to 12
    const std::string_view page = row.page();
    if (const Offset argument = row.Find(kArgument); argument != kNotFound) {
        std::string_view values[kQuoted];
        size_t open = static_cast<size_t>(argument) + 1;
        for (int k = 0; k < kQuoted; ++k) {
            const size_t close = page.find('\'', open + 1);
            if (close == std::string_view::npos)
                break;
            values[k] = page.substr(open + 1, close - open - 1);
            if (k == kQuoted - 1) {
                row.Advance(static_cast<Offset>(close) - row.at());
                return QidianEntry(values[9], values[0], values[2], values[5], values[10]);
            }
            if (close + 2 >= page.size() || page[close + 1] != ',' || page[close + 2] != '\'')
                break;
            open = close + 2;
        }
    }
    const std::string_view title = row.Take(kArgument, kQuote);
    row.MoveTo(kArgument, 1);
    row.MoveTo(kArgument, 1);
    const std::string_view author = row.Take(kQuote, kQuote);
    row.Advance(2);
    row.MoveTo(kArgument, 1);
    row.MoveTo(kArgument);
    const std::string_view chapter = row.Take(kArgument, kQuote);
    row.MoveTo(kArgument, 1);
    row.MoveTo(kArgument, 1);
    row.MoveTo(kArgument, 1);
    row.MoveTo(kArgument);
    const std::string_view category = row.Take(kArgument, kQuote);
    const std::string_view time = row.Take(kArgument, kQuote);
    return QidianEntry(category, title, author, chapter, time);
}

std::string ReadSpanRow(RowCursor& row, bool timeFirst)
{
    const std::string_view category = row.Take(kCategoryOpen, kCategoryClose);
    row.MoveTo(kTitleAttr);
    const std::string_view title = row.Take(kTextOpen, kTextClose);
    row.MoveTo(kTitleAttr);
    const std::string_view chapter = row.Take(kTextOpen, kTextClose);
    std::string_view author;
    std::string_view time;
    if (timeFirst) {
        time = row.Take(kTimeOpen, kTextClose);
        row.MoveTo(kTargetAttr);
        author = row.Take(kTextOpen, kTextClose);
    } else {
        row.MoveTo(kTargetAttr);
        author = row.Take(kTextOpen, kTextClose);
        time = row.Take(kTimeOpen, kTextClose);
    }
    return QidianEntry(category, title, author, chapter, time);
}

// Both forms: no anchor and no region end; the rows start at the first row marker
// after offset 100, and a page without one is an empty list.
constexpr FrameLayout RowsFrom100(std::string_view rowMarker)
{
    return FrameLayout { .row = rowMarker, .firstRowMissing = OnMissing::EmptyList };
}

// The span form of the women's channel.
BookList ParseQidianSpans(std::string_view page, bool timeFirst)
{
    return ScanFrame(page, RowsFrom100(kSpanRow), [timeFirst](RowCursor& row) { return ReadSpanRow(row, timeFirst); });
}

// The page text as the page-file route gives it (an empty text never gets here: the
// route makes it "没有").
BookList ParseQidianPage(std::string_view page, bool spanForm, bool timeFirst)
{
    if (spanForm)
        return ParseQidianSpans(page, timeFirst);
    return ScanFrame(page, RowsFrom100(kScriptRow), ReadScriptRow);
}

} // namespace

Site QidianSite()
{
    Site site;
    site.page = 1;
    site.key = "qidian";
    site.caption = Gbk("起点中文网");
    site.folder = site.caption;
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.route = PageRoute::PageFile;
    site.address = [](int index, const HostTable& hosts) {
        const QidianList& list = kLists[index];
        return "http://" + std::string(list.www ? "www." : "") + hosts.Get(list.host) + std::string(list.path);
    };
    site.parse = [](std::string_view page, int index) {
        const QidianMode mode = kLists[index].mode;
        return ParseQidianPage(page, mode != QidianMode::Script, mode == QidianMode::SpansTimeFirst);
    };
    return site;
}

} // namespace shuhai
