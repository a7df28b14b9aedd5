// What the document kinds share: the entry of an item's fields and the trace.
#include "sites/document.h"

#include <algorithm>
#include <utility>
#include <vector>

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
    // Where the line shows each field (its first showing), and in GBK those it does not.
    std::vector<std::pair<size_t, size_t>> shown(fields.size(), { 0, std::string::npos });
    std::string line;
    for (const EntryPiece& piece : entry_.entry) {
        if (piece.field < 0) {
            line += piece.literal;
            continue;
        }
        const auto field = static_cast<size_t>(piece.field);
        const size_t from = line.size();
        AppendOneLine(line, fields[field]);
        if (shown[field].second == std::string::npos)
            shown[field] = { from, line.size() - from };
    }
    std::vector<std::string> unshown(fields.size());
    std::vector<std::string_view> values(fields.size());
    const std::string_view text = line;
    for (size_t f = 0; f < fields.size(); ++f) {
        if (shown[f].second != std::string::npos) {
            values[f] = text.substr(shown[f].first, shown[f].second);
        } else {
            AppendOneLine(unshown[f], fields[f]);
            values[f] = unshown[f];
        }
    }
    out.Add(std::move(line), values);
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
