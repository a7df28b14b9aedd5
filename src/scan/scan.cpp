// Byte-level marker scanning primitives.
#include "scan/scan.h"

#include <cstring>

namespace shuhai {

Offset FindMarker(std::string_view marker, std::string_view text, Offset start)
{
    if (marker.empty())
        return kNotFound;
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from >= text.size() || text.size() - from < marker.size())
        return kNotFound;
    // memchr on the first byte then memcmp: the same result as the plain scan, faster.
    const char* base = text.data();
    const char* p = base + from;
    const char* last = base + (text.size() - marker.size());
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, marker[0], static_cast<size_t>(last - p) + 1));
        if (p == nullptr)
            return kNotFound;
        if (std::memcmp(p, marker.data(), marker.size()) == 0)
            return static_cast<Offset>(p - base);
        ++p;
    }
    return kNotFound;
}

std::string TakeBetween(std::string_view text, std::string_view open, std::string_view close,
                        Offset& cursor)
{
    const Offset o = FindMarker(open, text, cursor);
    const Offset s = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, text, s);
    cursor = c;
    if (c == kNotFound || s < 0 || s >= c)
        return {};
    return std::string(text.substr(static_cast<size_t>(s), static_cast<size_t>(c - s)));
}

void ReplaceAll(std::string& text, std::string_view old, std::string_view replacement)
{
    if (old.empty())
        return;
    // The rule is "search again from the start"; no match can begin before the
    // earliest one that overlaps the inserted bytes, so resuming there is the same.
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(old, from);
        if (at == std::string::npos)
            return;
        text.replace(at, old.size(), replacement);
        from = at >= old.size() - 1 ? at - (old.size() - 1) : 0;
    }
}

void StripBlanks(std::string& text)
{
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace shuhai
