// 起点中文网's script page: one call "new Book(...)" a book. Its rows are a plain run of
// argument steps, but a regular call is read in one pass over its quotes, which the
// steps of a site file cannot say; the steps stay the fallback for any other call.
#include "scan/frame.h"
#include "sites/form_parsers.h"

namespace shuhai {
namespace {

constexpr std::string_view kScriptRow = "new Book";
constexpr std::string_view kArgument = ",'"; // the start of a quoted argument
constexpr std::string_view kQuote = "'";

// The fields of the script page, in the order its entries are given.
constexpr int kFieldPieces[] = { 1, 3, 5, 7, 9 }; // category, title, author, chapter, time

void AddQidianEntry(EntrySink& out, std::string_view category, std::string_view title, std::string_view author,
    std::string_view chapter, std::string_view time)
{
    using namespace label;
    AddComposed(out,
        { kFieldOpen, category, JoinedLabels<kCloseSpace, kTitleOpen>, title, JoinedLabels<kTitleClose, kAuthor>,
            author, JoinedLabels<kCloseSpace, kLatestChapter>, chapter, JoinedLabels<kCloseSpace, kUpdateTime>, time,
            kClose },
        kFieldPieces);
}

// The quoted arguments 2 to 12 of a call that is a plain run of them, one comma apart
// and without a quote inside, in one pass over the call's quotes; false (and the cursor
// unmoved) otherwise. The pass ends where the steps would.
bool ReadRegularCall(RowCursor& row, EntrySink& out)
{
    constexpr size_t kQuoted = 11;
    const std::string_view page = row.page();
    const Offset argument = row.Find(kArgument);
    if (argument == kNotFound)
        return false;
    size_t quotes[2 * kQuoted];
    if (!FindQuotedRun(page, static_cast<size_t>(argument) + 1, quotes))
        return false;
    const auto value = [&](size_t k) { return QuotedArgument(page, quotes, k); };
    row.Advance(static_cast<Offset>(quotes[2 * kQuoted - 1]) - row.at());
    AddQidianEntry(out, value(9), value(0), value(2), value(5), value(10));
    return true;
}

// One row. On a call whose arguments after the first are all quoted and separated by
// single commas, the steps take arguments 2, 4, 7, 11 and 12; a missing ",'" leaves
// the cursor at 0 (+1), so the search starts again at the top.
void ReadScriptRow(RowCursor& row, EntrySink& out)
{
    if (ReadRegularCall(row, out))
        return;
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
    AddQidianEntry(out, category, title, author, chapter, time);
}

} // namespace

// No anchor and no region end: the rows start at the first call after offset 100, and
// a page without one is an empty list.
void ParseQidianScript(std::string_view page, EntrySink& out, FrameCheck* endedBy)
{
    const FrameLayout layout { .row = kScriptRow, .firstRowMissing = OnMissing::EmptyList };
    ScanFrame(page, layout, ReadScriptRow, out, endedBy);
}

} // namespace shuhai
