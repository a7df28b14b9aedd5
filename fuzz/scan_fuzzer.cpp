// Fuzz target: the four scanning primitives against plain restatements of their rules.
// Input: marker lengths, a start offset, the markers, then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "scan/scan.h"

namespace {

using shuhai::Offset;

// The smallest p >= max(start, 0) with text[p, p + marker.size()) == marker; -1 if none.
Offset SlowFind(std::string_view marker, std::string_view text, Offset start)
{
    if (marker.empty())
        return -1;
    for (size_t p = start < 0 ? 0 : static_cast<size_t>(start); p + marker.size() <= text.size(); ++p)
        if (text.compare(p, marker.size(), marker) == 0)
            return static_cast<Offset>(p);
    return -1;
}

std::string SlowTake(std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    const Offset o = SlowFind(open, text, cursor);
    const Offset s = o + static_cast<Offset>(open.size());
    const Offset c = SlowFind(close, text, s);
    cursor = c;
    if (c == -1 || s >= static_cast<Offset>(text.size()) || c <= s)
        return {};
    return std::string(text.substr(static_cast<size_t>(s), static_cast<size_t>(c - s)));
}

// Replace the first occurrence, search again from the start, until none is left.
// Gives up (false) after `limit` replacements: some pairs never end.
bool SlowReplaceAll(std::string& text, std::string_view old, std::string_view replacement, size_t limit)
{
    if (old.empty())
        return true;
    for (size_t done = 0; done <= limit; ++done) {
        const size_t at = text.find(old);
        if (at == std::string::npos)
            return true;
        text.replace(at, old.size(), replacement);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    fuzz::Input in(data, size);
    const size_t openSize = in.Byte() % 9; // empty markers included
    const size_t closeSize = in.Byte() % 9;
    const size_t newSize = in.Byte() % 9;
    const auto start = static_cast<Offset>(static_cast<int16_t>(in.Byte() << 8 | in.Byte()));
    const std::string open(in.Take(openSize));
    const std::string close(in.Take(closeSize));
    const std::string replacement(in.Take(newSize));
    const std::string text(in.Rest());

    FUZZ_CHECK(FindMarker(open, text, start) == SlowFind(open, text, start));
    FUZZ_CHECK(FindMarker(close, text, start) == SlowFind(close, text, start));

    if (!open.empty() && !close.empty()) {
        // A run of cuts as a row takes them, each from where the last one left the cursor.
        Offset cursor = start;
        Offset slowCursor = start;
        for (int i = 0; i < 4; ++i) {
            const std::string field = TakeBetween(text, open, close, cursor);
            FUZZ_CHECK(field == SlowTake(text, open, close, slowCursor));
            FUZZ_CHECK(cursor == slowCursor);
        }
    }

    // Callers never pass a replacement holding the old bytes; among the other pairs
    // only those whose rule ends can be compared.
    if (replacement.find(open) == std::string::npos || open.empty()) {
        std::string slow = text;
        if (SlowReplaceAll(slow, open, replacement, text.size() + 16)) {
            std::string fast = text;
            ReplaceAll(fast, open, replacement);
            FUZZ_CHECK(fast == slow);
        }
    }
    std::string entities = text;
    ReplaceAll(entities, "&nbsp;", " ");
    FUZZ_CHECK(entities.find("&nbsp;") == std::string::npos);

    std::string stripped = text;
    StripBlanks(stripped);
    std::string slowStripped;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32)
            slowStripped += c;
    FUZZ_CHECK(stripped == slowStripped);
    return 0;
}
