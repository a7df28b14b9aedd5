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
constexpr int kFieldPieces[kValueCount] = { 4, 7, 13, 1, 10 }; // title, author, chapter, lead, popularity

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
        for (int v = 0; v < kValueCount; ++v) {
            values[v] = row.Take(kValues[v].open, kValues[v].close);
            if (row.at() < accepted)
                return;
            accepted = row.at();
        }
        using namespace label;
        AddComposed(entries,
            { kFieldOpen, values[kLeadValue], kClose, kTitleOpen, values[kTitleValue], kTitleCloseOneSpace, kAuthor,
                values[kAuthorValue], kCloseSpace, kPopularity, values[kPopularityValue], kClose, kLatestChapter,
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
