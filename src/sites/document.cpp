// What the document kinds share: the entry of an item's fields and the trace.
#include "sites/document.h"

#include <algorithm>

#include "scan/encoding.h"

namespace shuhai {
namespace {

// An entry is one line of its stored list: a control byte (a line break in a JSON string
// or an attribute) becomes a blank.
void AppendOneLine(std::string& line, const std::string& utf8)
{
    const size_t from = line.size();
    line += Utf8ToGbk(utf8);
    for (size_t i = from; i < line.size(); ++i)
        if (static_cast<unsigned char>(line[i]) < 0x20)
            line[i] = ' ';
}

} // namespace

void DocumentParser::Give(const Fields& fields, EntrySink& out) const
{
    if (std::any_of(entry_.required.begin(), entry_.required.end(),
            [&fields](int field) { return fields[static_cast<size_t>(field)].empty(); }))
        return;
    std::string line;
    for (const EntryPiece& piece : entry_.entry) {
        if (piece.field < 0)
            line += piece.literal;
        else
            AppendOneLine(line, fields[static_cast<size_t>(piece.field)]);
    }
    out.Add(std::move(line));
}

void DocumentParser::GiveNone(EntrySink& out, FrameCheck* endedBy, FrameCheck check)
{
    out.Add(kNoneEntry);
    if (endedBy)
        *endedBy = check;
}

void DocumentParser::TraceField(const DocumentTracer& tracer, int item, size_t field, const std::string& value) const
{
    tracer("item " + std::to_string(item) + ", " + entry_.fieldNames[field] + " (" + entry_.fieldRules[field]
        + "): " + (value.empty() ? "not found" : "\"" + value + "\""));
}

BookList DocumentParser::Trace(
    std::string_view text, std::string_view address, int items, const DocumentTracer& tracer) const
{
    return CollectEntries([&](EntrySink& out) { Read(text, address, out, nullptr, items, &tracer); });
}

std::string DocumentUtf8(std::string_view text)
{
    return GbkToUtf8(text);
}

} // namespace shuhai
