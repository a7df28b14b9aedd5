// The step engine over the shared frame.
#include "sites/steps.h"

#include <algorithm>
#include <span>

#include "scan/encoding.h"
#include "scan/entities.h"
#include "scan/scan.h"

namespace shuhai {

// Prepares what is the same for every row, so that ReadRow has little to decide: the entry
// template is folded into `composed_`, and each step learns whether it needs a text buffer and
// whether the short take path will do. The shared names are built from the member, as the
// parameter has been moved from by then.
StepParser::StepParser(FrameLayout layout, std::string anchor, std::string regionEnd, std::string row,
    std::vector<Step> steps, std::vector<EntryPiece> entry, std::vector<std::string> fieldNames,
    std::vector<Section> sections)
    : anchor_(std::move(anchor))
    , regionEnd_(std::move(regionEnd))
    , row_(std::move(row))
    , layout_(layout)
    , steps_(std::move(steps))
    , entry_(std::move(entry))
    , fieldNames_(std::move(fieldNames))
    , sections_(std::move(sections))
    , sharedNames_(std::make_shared<const FieldNames>(fieldNames_))
{
    // The layout came with the caller's markers; these now refer to the strings this parser owns.
    layout_.anchor = anchor_;
    layout_.regionEnd = regionEnd_;
    layout_.row = row_;
    // Folds the template into pairs of a literal and the field after it. "[", field 0, "]", field
    // 0, field 1 becomes {"[", 0, first}, {"]", 0}, {"", 1, first}. A literal followed by another
    // literal, or by nothing, keeps field -1. "First" marks where ReadRow notes the field's offset
    // in the entry.
    std::vector<bool> shown(fieldNames_.size(), false);
    for (const EntryPiece& piece : entry_) {
        if (piece.field < 0) {
            literalSize_ += piece.literal.size();
            composed_.push_back({ piece.literal, -1, false });
            continue;
        }
        const bool first = !shown[static_cast<size_t>(piece.field)];
        shown[static_cast<size_t>(piece.field)] = true;
        if (composed_.empty() || composed_.back().field >= 0)
            composed_.push_back({ {}, piece.field, first });
        else
            composed_.back() = { composed_.back().literal, piece.field, first };
    }
    for (Step& step : steps_) {
        // Only a take that changes its text needs a buffer in the row state; the others stay views
        // of the page.
        if (!step.replace.empty() || step.stripBlanks || step.stripTags || step.decodeEntities || step.trim)
            step.owned = static_cast<int>(ownedCount_++);
        // Relies on `owned` being settled just above. A step that passes does nothing but take
        // from the cursor on, so ReadRow can skip the questions about scope, choice, cut and
        // changes.
        step.plainTake = step.kind == StepKind::Take && !step.rowScope && step.before.empty() && step.cutAt.empty()
            && step.owned < 0;
        rowScoped_ = rowScoped_ || step.rowScope;
        // The step with the most arguments sets the size of the quote buffer that all quoted steps
        // share.
        mostArguments_ = std::max(mostArguments_, step.arguments);
    }
}

namespace {

// The quoted step: when the run opened by the last byte of the next `from` holds every
// argument, the fields take theirs and the cursor ends on the run's closing quote.
bool ReadQuotedRun(RowCursor& row, const Step& step, std::span<size_t> quotes, std::string_view* fields)
{
    // The opening quote is the last byte of `from`, so `from` must not be empty. Each failure
    // returns before a field is written or the cursor advanced, which lets the steps after this
    // one read the row instead.
    const Offset marker = row.Find(step.from);
    if (marker == kNotFound)
        return false;
    const std::string_view page = row.page();
    if (!FindQuotedRun(page, static_cast<size_t>(marker) + step.from.size() - 1, quotes))
        return false;
    for (const Step::QuotedField& taken : step.quotedFields)
        fields[taken.field] = QuotedArgument(page, quotes, static_cast<size_t>(taken.argument));
    // Advance takes a distance, so the offset of the last quote is made relative: from 100 to a
    // closing quote at 180 is 80.
    row.Advance(static_cast<Offset>(quotes.back()) - row.at());
    return true;
}

// Where the row that starts at `start` ends: at the next row marker, else at the region's
// end or the page's.
Offset RowEnd(const RowCursor& row, std::string_view rowMarker, Offset start)
{
    const auto pageEnd = static_cast<Offset>(row.page().size());
    // The search starts behind the row's own marker, which would otherwise be found again and give
    // an empty row. With "<tr>" at 50 it starts at 54; a next row at 120 and a region end at 300
    // give 120. A failed search is turned into the page's end before the smallest is chosen.
    const Offset next = FindMarker(rowMarker, row.page(), start + static_cast<Offset>(rowMarker.size()));
    return std::min({ next == kNotFound ? pageEnd : next, row.end(), pageEnd });
}

// The field between `from` and the next `to` inside the row's bytes `rowText`, sought
// from `start`; empty when either is missing there. `found` receives where `from` lies,
// and `cursor` moves past the cell when it lies beyond it.
std::string_view TakeInRow(std::string_view rowText, Offset start, std::string_view from, std::string_view to,
    Offset& found, RowCursor& cursor)
{
    // `rowText` begins at the page's first byte, so offsets in it are page offsets and can go to
    // the cursor unchanged. As the search begins at `start`, not at the cursor, cells can be taken
    // in another order than they stand in. `found` stays set when only `to` is missing.
    found = FindMarker(from, rowText, start);
    if (found == kNotFound)
        return {};
    const Offset open = found + static_cast<Offset>(from.size());
    const Offset close = FindMarker(to, rowText, open);
    if (close == kNotFound)
        return {};
    // Puts the cursor on the first byte of `to`, unless it is already further on.
    cursor.AtLeast(close);
    return rowText.substr(static_cast<size_t>(open), static_cast<size_t>(close - open));
}

// Deletes every "<...>"; an unclosed "<" and what follows it go as well.
void StripTags(std::string& text)
{
    size_t open = text.find('<');
    if (open == std::string::npos)
        return;
    // Compacts in place: `out` is where the next kept byte goes, and it lies before the bytes
    // being read. In "a<b>c</b>d" the "c" moves to 1 and the "d" to 2, and the text is cut to
    // "acd".
    size_t out = open;
    while (open != std::string::npos) {
        // Leaving the loop here drops the unclosed tag through the resize below: "ab<c" becomes
        // "ab".
        const size_t close = text.find('>', open);
        if (close == std::string::npos)
            break;
        const size_t next = text.find('<', close);
        const size_t keep = (next == std::string::npos ? text.size() : next) - close - 1;
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(close + 1), keep,
            text.begin() + static_cast<std::ptrdiff_t>(out));
        out += keep;
        open = next;
    }
    text.resize(out);
}

// None of these bytes can be the second byte of a GBK character, which is 0x40 or more, so Trim
// does not split a character. Unlike std::isspace, the result does not depend on the locale.
bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void Trim(std::string& text)
{
    // base() of the reverse iterator points just past the last byte to keep. For a text of blanks
    // alone that is the beginning, and the first erase empties it.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsAsciiSpace).base();
    text.erase(last, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), IsAsciiSpace));
}

} // namespace

// One state serves all rows of a page, so its buffers are allocated once. A `shownAt` of -1 means
// the entry does not show the field; as the template is the same for every row, it needs no reset.
// `quotes` holds an opening and a closing offset for each argument.
StepParser::RowState StepParser::NewRowState() const
{
    const size_t fields = fieldNames_.size();
    RowState state;
    state.fields.resize(fields);
    state.owned.resize(ownedCount_);
    state.shownAt.assign(fields, -1);
    state.values.resize(fields);
    state.quotes.resize(2 * mostArguments_);
    return state;
}

// Runs the steps over one row, then composes the entry from the fields. Fields are views of the
// page or of the row state's buffers, and the latter hold only until the next row is read. With
// Tracing, `tracer` must be set and is told of each step carried out.
template <bool Tracing>
std::string StepParser::ReadRow(RowCursor& row, RowState& state, int rowNumber, const StepTracer* tracer) const
{
    std::string_view* const fields = state.fields.data();
    const Offset rowStart = row.at();
    // Cut at the end only, so offsets in it are still page offsets. The row's end is sought only
    // when some step is bound to its row.
    const std::string_view rowText = rowScoped_ ? row.page().substr(0, RowEnd(row, row_, rowStart)) : row.page();
    int stepNumber = 0;
    for (const Step& step : steps_) {
        Offset found = kNotFound;
        // Looked up before the step moves the cursor. An advance has no marker, so its place is
        // the cursor itself; takes bound to the row overwrite this with the place they found.
        if constexpr (Tracing)
            found = step.kind == StepKind::Advance ? row.at() : row.Find(step.from);
        // Set when a quoted step has read the whole row. The steps after it are then left out, but
        // only once the quoted step has been traced.
        bool rowRead = false;
        switch (step.kind) {
        case StepKind::Quoted:
            rowRead = ReadQuotedRun(row, step, std::span(state.quotes.data(), 2 * step.arguments), fields);
            break;
        case StepKind::Skip:
            row.MoveTo(step.from, step.plus);
            break;
        case StepKind::Advance:
            row.Advance(step.plus);
            break;
        case StepKind::Take: {
            if (step.plainTake) {
                fields[step.field] = row.Take(step.from, step.to);
                break;
            }
            std::string_view value;
            if (step.rowScope && !step.before.empty()) {
                // `before` chooses between two pairs of markers. With `before` at 90, a `from` at
                // 60 is used with its `to`; a `from` at 120 gives way to the else pair, as it does
                // when either marker is missing. Both searches start at the row's start.
                const Offset end = FindMarker(step.before, rowText, rowStart);
                const Offset open = FindMarker(step.from, rowText, rowStart);
                const bool first = end != kNotFound && open != kNotFound && open < end;
                value = first ? TakeInRow(rowText, rowStart, step.from, step.to, found, row)
                              : TakeInRow(rowText, rowStart, step.elseFrom, step.elseTo, found, row);
            } else if (step.rowScope) {
                value = TakeInRow(rowText, rowStart, step.from, step.to, found, row);
            } else if (!step.before.empty()) {
                // The same choice, but sought from the cursor on and not held to the row's end.
                const Offset end = row.Find(step.before);
                const Offset open = row.Find(step.from);
                const bool first = end != kNotFound && open != kNotFound && open < end;
                value = first ? row.Take(step.from, step.to) : row.Take(step.elseFrom, step.elseTo);
            } else {
                value = row.Take(step.from, step.to);
            }
            // Without the cut marker in the value, find gives npos and the whole value stays.
            if (!step.cutAt.empty())
                value = value.substr(0, value.find(step.cutAt));
            // The order counts. Tags go before entities are decoded, so that a "<" written as an
            // entity is not taken for the start of a tag. Trimming comes last, to catch blanks
            // that the earlier changes left at the ends.
            if (step.owned >= 0) {
                std::string& text = state.owned[static_cast<size_t>(step.owned)];
                text.assign(value);
                for (const auto& [old, with] : step.replace)
                    ReplaceAll(text, old, with);
                if (step.stripBlanks)
                    StripBlanks(text);
                if (step.stripTags)
                    StripTags(text);
                if (step.decodeEntities)
                    DecodeEntities(text);
                if (step.trim)
                    Trim(text);
                // From here the field views the step's buffer, which the same step overwrites in
                // the next row.
                value = text;
            }
            fields[step.field] = value;
            break;
        }
        }
        if constexpr (Tracing)
            (*tracer)(StepTrace { rowNumber, stepNumber++, found, row.at() });
        if (rowRead)
            break;
    }
    // Takes that found nothing leave the cursor at the row's start: the next row is
    // sought beyond it.
    if (rowScoped_)
        row.AtLeast(rowStart + 1);
    // Set by ParseUtf8 alone. The converted texts go to `storedViews`, while `fields` keeps the
    // page's own bytes, which AddRow needs for the UTF-8 pieces.
    if (state.stored) {
        state.stored->StartRow();
        for (size_t f = 0; f < state.fields.size(); ++f)
            state.storedViews[f] = state.stored->Convert(f, fields[f]);
    }
    const std::string_view* const texts = state.texts().data();
    // The literals' total is known from the constructor, so only the fields are added up and the
    // entry is allocated once.
    size_t size = literalSize_;
    for (const ComposedPiece& piece : composed_)
        if (piece.field >= 0)
            size += texts[piece.field].size();
    // A template that repeats a long field is composed only up to a little past the
    // bound, where the frame cuts the entry.
    constexpr size_t kComposed = kMaxEntryBytes + 4;
    std::string entry(std::min(size, kComposed), '\0');
    char* out = entry.data();
    size_t room = entry.size();
    // Copies what still fits: with room for 3 bytes, a piece of 10 gives its first 3 and later
    // pieces nothing.
    const auto put = [&out, &room](std::string_view bytes) {
        const size_t n = std::min(bytes.size(), room);
        CopyPiece(out, bytes.data(), n);
        out += n;
        room -= n;
    };
    for (const ComposedPiece& piece : composed_) {
        put(piece.literal);
        if (piece.field < 0)
            continue;
        // Noted after the literal and before the field, so it is the field's first byte. Once the
        // entry is full it equals the entry's size, which AddRow turns into an empty value.
        if (piece.firstShowing)
            state.shownAt[static_cast<size_t>(piece.field)] = static_cast<int32_t>(out - entry.data());
        put(texts[piece.field]);
    }
    return entry;
}

void StepParser::AddRow(RowCursor& row, RowState& state, EntrySink& out) const
{
    std::string entry = ReadRow<false>(row, state, 0, nullptr);
    const std::string_view text = entry;
    const std::vector<std::string_view>& fields = state.texts();
    // A field the entry shows is handed on as a view of its bytes there. In "[Tom] 12" the first
    // field has offset 1 and size 3, the second offset 6 and size 2. A field not shown keeps its
    // own view.
    for (size_t f = 0; f < state.values.size(); ++f) {
        const int32_t at = state.shownAt[f];
        if (at < 0) {
            state.values[f] = fields[f];
            continue;
        }
        // The entry holds the field from `at`, all of it unless the entry was composed short.
        const auto from = static_cast<size_t>(at);
        state.values[f] = std::string_view(text.data() + from, std::min(fields[f].size(), text.size() - from));
    }
    // Fields that come back as the page's bytes make the entry's UTF-8 of those bytes; a
    // long entry is cut, which its UTF-8 would not be.
    if (state.literalsUtf8.empty() || !state.stored->comeBack() || entry.size() > kMaxEntryBytes) {
        out.Add(std::move(entry), state.values);
        return;
    }
    // Each piece of the entry is a literal and a field, or a literal alone.
    std::string_view* piece = state.utf8Pieces.data();
    // Writes two views for each composed piece, which is why ParseUtf8 sizes `utf8Pieces` at twice
    // their number. `fields`, not the converted texts, supplies the UTF-8.
    for (size_t p = 0; p < composed_.size(); ++p) {
        *piece++ = state.literalsUtf8[p];
        *piece++ = composed_[p].field >= 0 ? state.fields[static_cast<size_t>(composed_[p].field)] : std::string_view();
    }
    out.Add(std::move(entry), state.values, state.utf8Pieces);
}

// Of the layout this uses the start, the anchor and what a missing anchor means; the blocks bring
// their own bounds in place of the region end. `endedBy` may be null and is written only for a
// missing anchor.
void StepParser::WalkSections(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow,
    EntrySink& out, FrameCheck* endedBy) const
{
    Offset previousEnd = layout.start;
    if (!layout.anchor.empty()) {
        previousEnd = FindMarker(layout.anchor, page, layout.start);
        if (previousEnd == kNotFound && layout.anchorMissing != OnMissing::NotTested) {
            // NoneEntry leaves a list of one entry; the other tested settings leave it empty.
            if (layout.anchorMissing == OnMissing::NoneEntry)
                out.Add(kNoneEntry);
            if (endedBy)
                *endedBy = FrameCheck::Anchor;
            return;
        }
    }
    for (const Section& section : sections_) {
        // Each block is sought from the end of the block before, not from where that
        // block's rows left the cursor; a block without its end ends the list.
        const Offset blockStart = FindMarker(section.from, page, previousEnd);
        // Sections are matched strictly in order: a missing one ends the walk even if a later one
        // is on the page. Entries already added stay.
        if (blockStart == kNotFound)
            return;
        const Offset blockEnd = FindMarker(section.to, page, blockStart);
        if (blockEnd == kNotFound)
            return;
        // The header goes out before any row is sought, so a block without rows still shows it.
        for (const std::string& line : section.header)
            out.Add(std::string_view(line));
        ScanRows(page, row_, FindMarker(row_, page, blockStart), blockEnd, readRow, out);
        // The next search begins on the first byte of `to`, not behind it, so a following `from`
        // that starts with the same bytes is still found.
        previousEnd = blockEnd;
    }
}

void StepParser::Walk(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow, EntrySink& out,
    FrameCheck* endedBy) const
{
    // Cleared first, because WalkSections leaves it alone unless the anchor is missing.
    if (endedBy)
        *endedBy = FrameCheck::None;
    if (sections_.empty())
        ScanFrame(page, layout, readRow, out, endedBy);
    else
        WalkSections(page, layout, readRow, out, endedBy);
}

void StepParser::ParseWith(
    std::string_view page, const FrameLayout& layout, RowState& state, EntrySink& out, FrameCheck* endedBy) const
{
    Walk(
        page, layout, [this, &state](RowCursor& row, EntrySink& sink) { AddRow(row, state, sink); }, out, endedBy);
}

// Everything that changes during a parse lives in this local state; the parser itself is only
// read.
void StepParser::Parse(std::string_view page, EntrySink& out, FrameCheck* endedBy) const
{
    RowState state = NewRowState();
    ParseWith(page, layout_, state, out, endedBy);
}

// Gathers the markers and the farthest move that reading a UTF-8 page directly depends on. Gives
// nothing when a step works on bytes of the stored encoding, where a character can have another
// length than in UTF-8.
std::optional<Utf8Reading> StepParser::Utf8ReadingOf() const
{
    ParserMarkers markers { .anchor = anchor_, .others = { regionEnd_, row_ }, .start = layout_.start };
    for (const Step& step : steps_) {
        // A changed field is changed in the stored text, and a cut at a byte or a move
        // by a count of bytes counts bytes of the stored text.
        const bool movesPastItsMarker
            = step.kind == StepKind::Skip && (step.plus < 0 || step.plus > static_cast<Offset>(step.from.size()));
        // With a `from` of 3 bytes, a `plus` of 0 to 3 stays within the marker and is allowed; -1
        // or 4 would count bytes of the page's own text.
        if (step.owned >= 0 || !step.cutAt.empty() || step.kind == StepKind::Advance || movesPastItsMarker)
            return std::nullopt;
        markers.others.insert(markers.others.end(), { step.from, step.to, step.before, step.elseFrom, step.elseTo });
        // A quoted run is also read by its quotes and commas, which no field of the step names.
        if (step.kind == StepKind::Quoted)
            markers.others.insert(markers.others.end(), { "'", "," });
        if (step.kind == StepKind::Skip)
            markers.farthestMove = std::max(markers.farthestMove, step.plus);
    }
    for (const Section& section : sections_)
        markers.others.insert(markers.others.end(), { section.from, section.to });
    return Utf8Reading::Of(markers);
}

// False means that nothing was added to `out`, so the caller can still convert the page and call
// Parse.
bool StepParser::ParseUtf8(std::string_view page, EntrySink& out, FrameCheck* endedBy) const
{
    const std::optional<Utf8Reading> reading = Utf8ReadingOf();
    const std::optional<Offset> start = reading ? reading->StartIn(page) : std::nullopt;
    if (!start)
        return false;
    // A copy, as the anchor and start hold for this page alone. The anchor comes from `reading`,
    // which lives until the parse is over.
    FrameLayout layout = layout_;
    layout.anchor = reading->anchor();
    layout.start = *start;
    RowState state = NewRowState();
    state.stored.emplace(fieldNames_.size());
    state.storedViews.resize(fieldNames_.size());
    // The literals are converted once for the page, and only for a sink that accepts UTF-8.
    if (out.takesUtf8() && !composed_.empty()) {
        for (const ComposedPiece& piece : composed_)
            state.literalsUtf8.push_back(GbkToUtf8(piece.literal));
        // A literal that is not a text of whole characters has no UTF-8 of its own.
        bool whole = true;
        // Converts each literal back and compares. One that ends in half a character does not come
        // back the same; the list is then cleared, which makes AddRow hand over every entry
        // without UTF-8 pieces.
        for (size_t p = 0; p < composed_.size(); ++p)
            whole = whole && Utf8ToGbk(state.literalsUtf8[p]) == composed_[p].literal;
        if (!whole)
            state.literalsUtf8.clear();
        state.utf8Pieces.resize(2 * state.literalsUtf8.size());
    }
    ParseWith(page, layout, state, out, endedBy);
    return true;
}

// Takes the same walk as Parse, so the list is complete: with `rows` at 2, rows 0 and 1 are traced
// and the others read without the tracer. Entries are added without their field values.
BookList StepParser::Trace(std::string_view page, int rows, const StepTracer& tracer) const
{
    RowState state = NewRowState();
    int rowNumber = 0;
    return CollectEntries([&](EntrySink& out) {
        Walk(
            page, layout_,
            [&](RowCursor& row, EntrySink& sink) {
                const int number = rowNumber++;
                sink.Add(number < rows ? ReadRow<true>(row, state, number, &tracer)
                                       : ReadRow<false>(row, state, number, nullptr));
            },
            out, nullptr);
    });
}

} // namespace shuhai
