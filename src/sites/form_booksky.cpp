// The page form of 快眼看书: each book a run of script values after "list". The rows
// have no region and end on the first value that does not lie after the one before
// it, a guard the row steps of a site file do not have.
#include <optional>
#include <string>

#include "scan/encoding.h"
#include "scan/frame.h"
#include "scan/utf8_reading.h"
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

// The labels of an entry around its values, in the stored text or in UTF-8.
template <typename Text> struct EntryLabels {
    Text lead;
    Text title;
    Text author;
    Text popularity;
    Text chapter;
    Text close;
};
using namespace label;
constexpr EntryLabels<std::string_view> kStoredLabels { kFieldOpen, JoinedLabels<kClose, kTitleOpen>,
    JoinedLabels<kTitleCloseOneSpace, kAuthor>, JoinedLabels<kCloseSpace, kPopularity>,
    JoinedLabels<kClose, kLatestChapter>, kClose };

const EntryLabels<std::string>& Utf8Labels()
{
    static const EntryLabels<std::string> labels { GbkToUtf8(kStoredLabels.lead), GbkToUtf8(kStoredLabels.title),
        GbkToUtf8(kStoredLabels.author), GbkToUtf8(kStoredLabels.popularity), GbkToUtf8(kStoredLabels.chapter),
        GbkToUtf8(kStoredLabels.close) };
    return labels;
}

// The pieces of an entry, and the places of the values among them in the order of the values.
constexpr size_t kPieces = 11;
struct EntryPieces {
    std::string_view at[kPieces];
};
constexpr int kFieldPieces[kValueCount] = { 3, 5, 9, 1, 7 }; // title, author, chapter, lead, popularity

template <typename Text>
EntryPieces PiecesOf(const EntryLabels<Text>& labels, const std::string_view (&values)[kValueCount])
{
    return { { labels.lead, values[kLeadValue], labels.title, values[kTitleValue], labels.author, values[kAuthorValue],
        labels.popularity, values[kPopularityValue], labels.chapter, values[kChapterValue], labels.close } };
}

// The values of a row whose four quoted values are a plain run ("'a','b','c','d'"), read
// in one pass over their quotes, and its popularity as the value-by-value reading takes
// it; false, and the cursor unmoved, for any other row and when the popularity's close
// does not lie after the last quote. Such a row only moves the cursor forward, so the
// guard holds for each of its values. `run` receives the quoted values with their quotes.
bool ReadRegularRow(RowCursor& row, std::string_view (&values)[kValueCount], Offset& accepted, std::string_view& run)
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
    run = page.substr(quotes[0], quotes[2 * kPopularityValue - 1] - quotes[0] + 1);
    values[kPopularityValue] = popularity;
    row.Advance(last.at() - row.at());
    accepted = row.at();
    return true;
}

// The values of a row converted into the stored text at `texts`. The quoted values of a
// regular row (`run`, empty for another row) are converted in one piece and parted again
// at its quotes, which stay where they are: no byte of a character's form is a quote.
void StoreValues(StoredFields& stored, const std::string_view (&values)[kValueCount], std::string_view run,
    std::string_view (&texts)[kValueCount])
{
    stored.StartRow();
    size_t first = 0;
    if (!run.empty()) {
        const std::string_view converted = stored.Convert(0, run);
        size_t quotes[2 * kPopularityValue];
        FindEach('\'', converted, 0, quotes);
        for (size_t v = 0; v < kPopularityValue; ++v)
            texts[v] = QuotedArgument(converted, quotes, v);
        first = kPopularityValue;
    }
    for (size_t v = first; v < kValueCount; ++v)
        texts[v] = stored.Convert(v, values[v]);
}

// The rows are not bounded by a region: the scan goes on while every value ends at or
// after the one before it, and ends at the first that does not (a value whose close
// is missing sends the cursor to -1), without adding that row. The page is the stored
// text, or a UTF-8 page read as it is with `anchor` in UTF-8 and the values converted
// into `stored`.
void ParseValues(std::string_view page, Offset start, std::string_view anchor, StoredFields* stored, EntrySink& entries,
    FrameCheck* endedBy)
{
    const FrameLayout layout { .start = start, .anchor = anchor, .regionEnd = {}, .row = kRow };
    Region region;
    if (!LocateRegion(page, layout, region, entries, endedBy))
        return;
    RowCursor row(page, region.first);
    Offset accepted = region.first;
    for (;;) {
        std::string_view values[kValueCount];
        std::string_view run;
        if (!ReadRegularRow(row, values, accepted, run)) {
            for (int v = 0; v < kValueCount; ++v) {
                values[v] = row.Take(kValues[v].open, kValues[v].close);
                if (row.at() < accepted)
                    return;
                accepted = row.at();
            }
        }
        if (stored) {
            std::string_view texts[kValueCount];
            StoreValues(*stored, values, run, texts);
            // The entry's UTF-8 is the page's own bytes when the values come back as they are.
            const EntryPieces utf8 = PiecesOf(Utf8Labels(), values);
            AddComposed(entries, PiecesOf(kStoredLabels, texts).at, kFieldPieces,
                stored->comeBack() && entries.takesUtf8() ? &utf8.at : nullptr);
        } else {
            AddComposed(entries, PiecesOf(kStoredLabels, values).at, kFieldPieces);
        }
        // The next row is searched from the popularity's ");"; the accepted offset stays.
        row.MoveTo(kRow);
        if (row.at() <= 0)
            return;
        if (entries.added() == 1)
            entries.ExpectRows(
                static_cast<size_t>(row.at() - region.first), page.size() - static_cast<size_t>(row.at()));
    }
}

} // namespace

void ParseBookSkyValues(std::string_view page, EntrySink& entries, FrameCheck* endedBy)
{
    ParseValues(page, kAnchorSearchStart, kAnchor, nullptr, entries, endedBy);
}

bool ParseBookSkyValuesUtf8(std::string_view page, EntrySink& entries, FrameCheck* endedBy)
{
    // A regular row reads its quotes and the comma between them as well.
    static const std::optional<Utf8Reading> reading = Utf8Reading::Of({ .anchor = kAnchor,
        .others = { kRow, kQuotedOpen, kQuotedClose, kLastOpen, kLastClose, "," },
        .start = kAnchorSearchStart });
    const std::optional<Offset> start = reading ? reading->StartIn(page) : std::nullopt;
    if (!start)
        return false;
    StoredFields stored(kValueCount);
    ParseValues(page, *start, reading->anchor(), &stored, entries, endedBy);
    return true;
}

} // namespace shuhai
