// The step engine over the shared frame.
#include "sites/steps.h"

#include <array>

namespace shuhai {
namespace {

// The loader allows no more fields than this, so a row's fields live on the stack.
constexpr size_t kMaxFields = 32;

} // namespace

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
}

template <bool Tracing> std::string StepParser::ReadRow(RowCursor& row, int rowNumber, const StepTracer* tracer) const
{
    std::array<std::string_view, kMaxFields> fields {};
    std::array<std::string, kMaxFields> owned;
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
            if (!step.replace.empty() || step.stripBlanks) {
                std::string& text = owned[static_cast<size_t>(step.field)];
                text.assign(value);
                for (const auto& [old, with] : step.replace)
                    ReplaceAll(text, old, with);
                if (step.stripBlanks)
                    StripBlanks(text);
                value = text;
            }
            fields[static_cast<size_t>(step.field)] = value;
            break;
        }
        }
        if constexpr (Tracing)
            (*tracer)(StepTrace { rowNumber, stepNumber++, found, row.at() });
    }
    size_t size = literalSize_;
    for (const EntryPiece& piece : entry_)
        if (piece.field >= 0)
            size += fields[static_cast<size_t>(piece.field)].size();
    std::string entry(size, '\0');
    char* out = entry.data();
    for (const EntryPiece& piece : entry_) {
        const std::string_view bytes = piece.field >= 0 ? fields[static_cast<size_t>(piece.field)] : piece.literal;
        CopyPiece(out, bytes.data(), bytes.size());
        out += bytes.size();
    }
    return entry;
}

BookList StepParser::Parse(std::string_view page, FrameCheck* endedBy) const
{
    return ScanFrame(
        page, layout_, [this](RowCursor& row) { return ReadRow<false>(row, 0, nullptr); }, endedBy);
}

BookList StepParser::Trace(std::string_view page, int rows, const StepTracer& tracer) const
{
    int rowNumber = 0;
    return ScanFrame(page, layout_, [&](RowCursor& row) {
        const int number = rowNumber++;
        if (number < rows)
            return ReadRow<true>(row, number, &tracer);
        return ReadRow<false>(row, number, nullptr);
    });
}

} // namespace shuhai
