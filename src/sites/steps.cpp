// The step engine over the shared frame.
#include "sites/steps.h"

#include <algorithm>

namespace shuhai {

StepParser::StepParser(FrameLayout layout, std::string anchor, std::string regionEnd, std::string row,
    std::vector<Step> steps, std::vector<EntryPiece> entry, std::vector<std::string> fieldNames)
    : anchor_(std::move(anchor))
    , regionEnd_(std::move(regionEnd))
    , row_(std::move(row))
    , layout_(layout)
    , steps_(std::move(steps))
    , entry_(std::move(entry))
    , fieldNames_(std::move(fieldNames))
{
    layout_.anchor = anchor_;
    layout_.regionEnd = regionEnd_;
    layout_.row = row_;
    for (const EntryPiece& piece : entry_)
        literalSize_ += piece.literal.size();
    for (Step& step : steps_)
        if (!step.replace.empty() || step.stripBlanks)
            step.owned = static_cast<int>(ownedCount_++);
}

StepParser::RowState StepParser::NewRowState() const
{
    return RowState { std::vector<std::string_view>(fieldNames_.size()), std::vector<std::string>(ownedCount_) };
}

template <bool Tracing>
std::string StepParser::ReadRow(RowCursor& row, RowState& state, int rowNumber, const StepTracer* tracer) const
{
    std::string_view* const fields = state.fields.data();
    int stepNumber = 0;
    for (const Step& step : steps_) {
        Offset found = kNotFound;
        if constexpr (Tracing)
            found = step.kind == StepKind::Advance ? row.at() : row.Find(step.from);
        switch (step.kind) {
        case StepKind::Skip:
            row.MoveTo(step.from, step.plus);
            break;
        case StepKind::Advance:
            row.Advance(step.plus);
            break;
        case StepKind::Take: {
            std::string_view value;
            if (!step.before.empty()) {
                const Offset end = row.Find(step.before);
                const Offset open = row.Find(step.from);
                const bool first = end != kNotFound && open != kNotFound && open < end;
                value = first ? row.Take(step.from, step.to) : row.Take(step.elseFrom, step.elseTo);
            } else {
                value = row.Take(step.from, step.to);
            }
            if (!step.cutAt.empty())
                value = value.substr(0, value.find(step.cutAt));
            if (step.owned >= 0) {
                std::string& text = state.owned[static_cast<size_t>(step.owned)];
                text.assign(value);
                for (const auto& [old, with] : step.replace)
                    ReplaceAll(text, old, with);
                if (step.stripBlanks)
                    StripBlanks(text);
                value = text;
            }
            fields[step.field] = value;
            break;
        }
        }
        if constexpr (Tracing)
            (*tracer)(StepTrace { rowNumber, stepNumber++, found, row.at() });
    }
    size_t size = literalSize_;
    for (const EntryPiece& piece : entry_)
        if (piece.field >= 0)
            size += fields[piece.field].size();
    // A template that repeats a long field is composed only up to a little past the
    // bound, where the frame cuts the entry.
    constexpr size_t kComposed = kMaxEntryBytes + 4;
    std::string entry(std::min(size, kComposed), '\0');
    char* out = entry.data();
    size_t room = entry.size();
    for (const EntryPiece& piece : entry_) {
        const std::string_view bytes = piece.field >= 0 ? fields[piece.field] : piece.literal;
        const size_t n = std::min(bytes.size(), room);
        CopyPiece(out, bytes.data(), n);
        out += n;
        room -= n;
    }
    return entry;
}

void StepParser::Parse(std::string_view page, EntrySink& out, FrameCheck* endedBy) const
{
    RowState state = NewRowState();
    ScanFrame(
        page, layout_, [this, &state](RowCursor& row) { return ReadRow<false>(row, state, 0, nullptr); }, out, endedBy);
}

BookList StepParser::Trace(std::string_view page, int rows, const StepTracer& tracer) const
{
    RowState state = NewRowState();
    int rowNumber = 0;
    return ScanFrame(page, layout_, [&](RowCursor& row) {
        const int number = rowNumber++;
        if (number < rows)
            return ReadRow<true>(row, state, number, &tracer);
        return ReadRow<false>(row, state, number, nullptr);
    });
}

} // namespace shuhai
