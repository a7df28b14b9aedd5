// The page form of 快眼看书: each book a run of script values after "list". The rows
// have no region and end on the first value that does not lie after the one before
// it, a guard the row steps of a site file do not have.
#include "scan/frame.h"
#include "sites/form_parsers.h"

namespace shuhai {
namespace {

constexpr std::string_view kAnchor = "\xC8\xCB\xC6\xF8"; // 人气
constexpr std::string_view kRow = "list";
constexpr std::string_view kQuotedOpen = ",'";
constexpr std::string_view kQuotedClose = "'";
constexpr std::string_view kLastOpen = ",";
constexpr std::string_view kLastClose = ");";

// The values of one row in page order: four quoted values, then the popularity.
enum Value { kTitleValue, kAuthorValue, kChapterValue, kLeadValue, kPopularityValue, kValueCount };
struct ValueMarkers {
    std::string_view open;
    std::string_view close;
};
constexpr ValueMarkers kValues[kValueCount] = {
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kLastOpen, kLastClose },
};

// The places of the values in an entry, in the order of the values.
constexpr int kFieldPieces[kValueCount] = { 3, 5, 9, 1, 7 }; // title, author, chapter, lead, popularity

// The values of a row whose four quoted values are a plain run ("'a','b','c','d'"), read
// in one pass over their quotes, and its popularity as the value-by-value reading takes
// it; false, and the cursor unmoved, for any other row and when the popularity's close
// does not lie after the last quote. Such a row only moves the cursor forward, so the
// guard holds for each of its values.
bool ReadRegularRow(RowCursor& row, std::string_view (&values)[kValueCount], Offset& accepted)
{
    const std::string_view page = row.page();
    const Offset argument = row.Find(kQuotedOpen);
    size_t quotes[2 * kPopularityValue];
    if (argument == kNotFound || !FindQuotedRun(page, static_cast<size_t>(argument) + 1, quotes))
        return false;
    const auto lastQuote = static_cast<Offset>(quotes[2 * kPopularityValue - 1]);
    RowCursor last(page, lastQuote);
    const std::string_view popularity = last.Take(kLastOpen, kLastClose);
    if (last.at() < lastQuote)
        return false;
    for (size_t v = 0; v < kPopularityValue; ++v)
        values[v] = QuotedArgument(page, quotes, v);
    values[kPopularityValue] = popularity;
    row.Advance(last.at() - row.at());
    accepted = row.at();
    return true;
}

} // namespace

// The rows are not bounded by a region: the scan goes on while every value ends at or
// after the one before it, and ends at the first that does not (a value whose close
// is missing sends the cursor to -1), without adding that row.
void ParseBookSkyValues(std::string_view page, EntrySink& entries, FrameCheck* endedBy)
{
    const FrameLayout layout { .anchor = kAnchor, .regionEnd = {}, .row = kRow };
    Region region;
    if (!LocateRegion(page, layout, region, entries, endedBy))
        return;
    RowCursor row(page, region.first);
    Offset accepted = region.first;
    for (;;) {
        std::string_view values[kValueCount];
        if (!ReadRegularRow(row, values, accepted)) {
            for (int v = 0; v < kValueCount; ++v) {
                values[v] = row.Take(kValues[v].open, kValues[v].close);
                if (row.at() < accepted)
                    return;
                accepted = row.at();
            }
        }
        using namespace label;
        AddComposed(entries,
            { kFieldOpen, values[kLeadValue], JoinedLabels<kClose, kTitleOpen>, values[kTitleValue],
                JoinedLabels<kTitleCloseOneSpace, kAuthor>, values[kAuthorValue],
                JoinedLabels<kCloseSpace, kPopularity>, values[kPopularityValue], JoinedLabels<kClose, kLatestChapter>,
                values[kChapterValue], kClose },
            kFieldPieces);
        // The next row is searched from the popularity's ");"; the accepted offset stays.
        row.MoveTo(kRow);
        if (row.at() <= 0)
            return;
        if (entries.added() == 1)
            entries.ExpectRows(
                static_cast<size_t>(row.at() - region.first), page.size() - static_cast<size_t>(row.at()));
    }
}

} // namespace shuhai
