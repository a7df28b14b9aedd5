// The step engine over the shared frame.
#include "sites/steps.h"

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
    , sharedNames_(std::make_shared<const FieldNames>(fieldNames_))
{
    layout_.anchor = anchor_;
    layout_.regionEnd = regionEnd_;
    layout_.row = row_;
    std::vector<bool> shown(fieldNames_.size(), false);
    for (const EntryPiece& piece : entry_) {
        literalSize_ += piece.literal.size();
        const bool first = piece.field >= 0 && !shown[static_cast<size_t>(piece.field)];
        if (first)
            shown[static_cast<size_t>(piece.field)] = true;
        firstShowing_.push_back(first);
    }
    for (Step& step : steps_)
        if (!step.replace.empty() || step.stripBlanks)
            step.owned = static_cast<int>(ownedCount_++);
}

StepParser::RowState StepParser::NewRowState() const
{
    const size_t fields = fieldNames_.size();
    return RowState { std::vector<std::string_view>(fields), std::vector<std::string>(ownedCount_),
        std::vector<int32_t>(fields, -1), std::vector<std::string_view>(fields) };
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
    std::string entry(size, '\0');
    char* out = entry.data();
    for (size_t p = 0; p < entry_.size(); ++p) {
        const EntryPiece& piece = entry_[p];
        const std::string_view bytes = piece.field >= 0 ? fields[piece.field] : piece.literal;
        if (firstShowing_[p])
            state.shownAt[static_cast<size_t>(piece.field)] = static_cast<int32_t>(out - entry.data());
        CopyPiece(out, bytes.data(), bytes.size());
        out += bytes.size();
    }
    return entry;
}

void StepParser::AddRow(RowCursor& row, RowState& state, EntrySink& out) const
{
    std::string entry = ReadRow<false>(row, state, 0, nullptr);
    const std::string_view text = entry;
    for (size_t f = 0; f < state.values.size(); ++f) {
        const int32_t at = state.shownAt[f];
        state.values[f] = at >= 0 ? text.substr(static_cast<size_t>(at), state.fields[f].size()) : state.fields[f];
    }
    out.Add(std::move(entry), state.values);
}

void StepParser::Parse(std::string_view page, EntrySink& out, FrameCheck* endedBy) const
{
    RowState state = NewRowState();
    ScanFrame(
        page, layout_, [this, &state](RowCursor& row, EntrySink& sink) { AddRow(row, state, sink); }, out, endedBy);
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
