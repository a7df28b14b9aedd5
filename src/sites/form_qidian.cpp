// The page forms of 起点中文网: script calls "new Book(...)" and, on the women's
// channel, span-marked table rows in two orders. One site has three row layouts, so
// they are kept as code rather than as the one page a site file describes.
#include "scan/frame.h"
#include "sites/form_parsers.h"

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

} // namespace

BookList ParseQidianScript(std::string_view page, FrameCheck* endedBy)
{
    return ScanFrame(page, RowsFrom100(kScriptRow), ReadScriptRow, endedBy);
}

BookList ParseQidianSpansAuthorFirst(std::string_view page, FrameCheck* endedBy)
{
    return ScanFrame(
        page, RowsFrom100(kSpanRow), [](RowCursor& row) { return ReadSpanRow(row, false); }, endedBy);
}

BookList ParseQidianSpansTimeFirst(std::string_view page, FrameCheck* endedBy)
{
    return ScanFrame(
        page, RowsFrom100(kSpanRow), [](RowCursor& row) { return ReadSpanRow(row, true); }, endedBy);
}

} // namespace shuhai
