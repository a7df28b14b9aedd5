// The compiled parsers of the sites whose pages are now steps of their site files, kept
// as yardsticks: the benchmark runs each beside the file-driven parser on the same page.
// They are the code those sites had before their site files, unchanged but for the
// list tables and site rows, which the files now hold.
#include "bench/compiled.h"

#include "scan/frame.h"

namespace shuhai::bench {
namespace {

// 小说520 and 79文学网.
namespace show_book_top {

enum class ShowBookTopField { Category, Title, Author, Chapter, Date, Status, None };

struct ShowBookTopStep {
    std::string_view open;
    std::string_view close;
    ShowBookTopField field;
};

struct ShowBookTopMarkers {
    std::string_view anchor;
    std::string_view regionEnd;
    std::string_view row;
    ShowBookTopStep steps[7];
    bool cutDateAtAmpersand;
};

using F = ShowBookTopField;

constexpr ShowBookTopMarkers kXs520 {
    .anchor = "\xC0\xE0\xB1\xF0", // 类别
    .regionEnd = "</table>",
    .row = "<tr>",
    .steps = { { "aspx\">", "</a>", F::Category }, { "font", "", F::None }, { "\">", "</font>", F::Title },
        { ".shtml\">", "</a>", F::Chapter }, { "\">", "</td>", F::Author }, { "\">", "</td>", F::Date },
        { "\">", "</td>", F::Status } },
    .cutDateAtAmpersand = true,
};

constexpr ShowBookTopMarkers k79wx {
    .anchor = "<div id=\"CrListText\">",
    .regionEnd = "</div>",
    .row = "<ul>",
    .steps = { { "aspx\">", "</a>", F::Category }, { "font", "", F::None }, { "\">", "</font>", F::Title },
        { ".htm\">", "</a>", F::Chapter }, { "\">", "</li>", F::Date }, { ".aspx\">", "</a>", F::Author },
        { "\">", "</li>", F::Status } },
    .cutDateAtAmpersand = false,
};

BookList ParseShowBookTop(std::string_view page, const ShowBookTopMarkers& markers)
{
    const FrameLayout layout { .anchor = markers.anchor, .regionEnd = markers.regionEnd, .row = markers.row };
    return ScanFrame(page, layout, [&markers](RowCursor& row) {
        std::string_view fields[static_cast<int>(ShowBookTopField::None)];
        for (const ShowBookTopStep& step : markers.steps) {
            if (step.field == ShowBookTopField::None)
                row.MoveTo(step.open);
            else
                fields[static_cast<int>(step.field)] = row.Take(step.open, step.close);
        }
        const auto field = [&fields](ShowBookTopField f) -> std::string_view { return fields[static_cast<int>(f)]; };
        std::string_view date = field(ShowBookTopField::Date);
        if (markers.cutDateAtAmpersand)
            date = date.substr(0, date.find('&'));
        using namespace label;
        return Compose({ kFieldOpen, field(ShowBookTopField::Category), kClose, kTitleOpen,
            field(ShowBookTopField::Title), kTitleClose, kAuthor, field(ShowBookTopField::Author), kCloseSpace,
            kLatestChapter, field(ShowBookTopField::Chapter), kClose, kUpdateDate, date, kClose, kStatus,
            field(ShowBookTopField::Status), kClose });
    });
}

} // namespace show_book_top

// 翠微居, 星星中文 and 玄幻小说阅读网.
namespace content_table {

struct ContentTableMarkers {
    std::string_view titleOpen;
    std::string_view wordCountOpen;
    std::string_view dateOpen;
    std::string_view statusOpen;
};

constexpr std::string_view kAnchor = "<div id=\"content\">";
constexpr std::string_view kRegionEnd = "</table>";
constexpr std::string_view kRow = "<tr>";
constexpr std::string_view kLink = "_blank\">";
constexpr std::string_view kLinkEnd = "</a>";
constexpr std::string_view kCell = "<td";
constexpr std::string_view kCellEnd = "</td>";
constexpr std::string_view kPlainAuthor = "\"odd\">";
constexpr std::string_view kNbsp = "&nbsp;";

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

BookList ParseContentTable(std::string_view page, const ContentTableMarkers& markers)
{
    const FrameLayout layout { .anchor = kAnchor, .regionEnd = kRegionEnd, .row = kRow };
    return ScanFrame(page, layout, [&markers](RowCursor& row) {
        const std::string_view title = row.Take(markers.titleOpen, kLinkEnd);
        std::string chapter(row.Take(kLink, kLinkEnd));
        ReplaceAll(chapter, kNbsp, " ");
        // The author cell holds a link or plain text; it is a link only when the next
        // link starts before the cell ends.
        row.MoveTo(kCell);
        const Offset cellEnd = row.Find(kCellEnd);
        const Offset link = row.Find(kLink);
        const bool linked = cellEnd != kNotFound && link != kNotFound && link < cellEnd;
        const std::string_view author = linked ? row.Take(kLink, kLinkEnd) : row.Take(kPlainAuthor, kCellEnd);
        const std::string_view words = row.Take(markers.wordCountOpen, kCellEnd);
        const std::string_view date = row.Take(markers.dateOpen, kCellEnd);
        using namespace label;
        std::string entry = Compose({ kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace, kLatestChapter,
            chapter, kClose, kWordCount, words, kClose, kUpdateDate, date, kClose });
        if (!markers.statusOpen.empty())
            entry += Compose({ kStatus, row.Take(markers.statusOpen, kCellEnd), kClose });
        return entry;
    });
}

} // namespace content_table

// 世纪文学: one table row of seven cells a book.
namespace sjwx {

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
    .firstRowBeyondEnd = OnMissing::NoneEntry,
};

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

} // namespace sjwx

// 言情小说吧.
namespace xs8 {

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

// Every "<td>·" from offset 100 to the end of the page starts a row; a page without
// one is "没有".
BookList ParseXs8Page(std::string_view page)
{
    const FrameLayout layout {
        .anchor = {}, // the row marker is searched from offset 100
        .regionEnd = {}, // rows up to the end of the page
        .row = kRow,
        .firstRowMissing = OnMissing::NoneEntry,
    };
    return ScanFrame(page, layout, ReadRow);
}

} // namespace xs8

// 小说天下.
namespace xstx {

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

// A page without "书名" or without a row after it is "没有"; a page whose region end
// is missing, or whose first row lies beyond it, gives an empty list.
BookList ParseXstxPage(std::string_view page)
{
    const FrameLayout layout {
        .anchor = kAnchor,
        .regionEnd = kRegionEnd,
        .row = kRow,
        .anchorMissing = OnMissing::NoneEntry,
        // A missing region end is not tested by itself: the first-row test comes
        // first, and after it a region end of -1 lies before any row.
        .regionEndMissing = OnMissing::NotTested,
        .firstRowMissing = OnMissing::NoneEntry,
        .firstRowBeyondEnd = OnMissing::EmptyList,
    };
    return ScanFrame(page, layout, ReadRow);
}

} // namespace xstx

// 多玩文学博客.
namespace dwwx {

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

} // namespace dwwx

// 小说阅读网, list mode (its two-section page is a built-in form either way).
namespace xsyd {

constexpr std::string_view kAnchor = "<!--\xD5\xBE\xC4\xDA\xB9\xAB\xB8\xE6-->"; // <!--站内公告-->

constexpr std::string_view kListEnd = "pagehe";
constexpr std::string_view kListRow = "<li>";
constexpr std::string_view kListTitleOpen = "<b>";
constexpr std::string_view kListTitleClose = "</b>";
constexpr std::string_view kListAuthorOpen = "<em>";
constexpr std::string_view kListAuthorClose = "</em>";
constexpr std::string_view kListSummaryOpen = "</h2>";
constexpr std::string_view kListSummaryClose = "<div";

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

// List mode reads the rows between the anchor and "pagehe".
BookList ParseXsydPage(std::string_view page)
{
    const FrameLayout layout {
        .anchor = kAnchor,
        .regionEnd = kListEnd,
        .row = kListRow,
        // Without the anchor the rows are sought from the start of the page.
        .anchorMissing = OnMissing::NotTested,
        .regionEndMissing = OnMissing::NoneEntry,
        .firstRowMissing = OnMissing::NoneEntry,
        .firstRowBeyondEnd = OnMissing::NoneEntry,
    };
    return ScanFrame(page, layout, ReadListRow);
}

} // namespace xsyd

// 起点中文网, both forms.
namespace qidian {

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
std::string ReadScriptRow(RowCursor& row)
{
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

BookList ParseQidianScript(std::string_view page)
{
    return ScanFrame(page, RowsFrom100(kScriptRow), ReadScriptRow);
}

BookList ParseQidianSpansAuthorFirst(std::string_view page)
{
    return ScanFrame(page, RowsFrom100(kSpanRow), [](RowCursor& row) { return ReadSpanRow(row, false); });
}

BookList ParseQidianSpansTimeFirst(std::string_view page)
{
    return ScanFrame(page, RowsFrom100(kSpanRow), [](RowCursor& row) { return ReadSpanRow(row, true); });
}

} // namespace qidian

} // namespace

CompiledParser CompiledParserOf(const std::string& key, int index)
{
    if (key == "xs520")
        return [](std::string_view page) { return show_book_top::ParseShowBookTop(page, show_book_top::kXs520); };
    if (key == "79wx")
        return [](std::string_view page) { return show_book_top::ParseShowBookTop(page, show_book_top::k79wx); };
    if (key == "cwj" || key == "xxzw")
        return [](std::string_view page) {
            return content_table::ParseContentTable(page, content_table::kCwjXxzwMarkers);
        };
    if (key == "xhxs")
        return
            [](std::string_view page) { return content_table::ParseContentTable(page, content_table::kXhxsMarkers); };
    if (key == "sjwx")
        return sjwx::ParseSjwxPage;
    if (key == "xs8")
        return xs8::ParseXs8Page;
    if (key == "xstx")
        return xstx::ParseXstxPage;
    if (key == "dwwx")
        return dwwx::ParseDwwxPage;
    if (key == "xsyd" && index != 10)
        return xsyd::ParseXsydPage;
    if (key == "qidian")
        return index == 6 || index == 7  ? qidian::ParseQidianSpansAuthorFirst
            : index == 23 || index == 24 ? qidian::ParseQidianSpansTimeFirst
                                         : qidian::ParseQidianScript;
    return nullptr;
}

} // namespace shuhai::bench
