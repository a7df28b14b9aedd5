// Byte-level marker scanning primitives.
#include "scan/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shuhai {

namespace {

// True when the `n` bytes at `a` and `b` are equal; markers are short, so no call.
inline bool SameBytes(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

Offset FindMarker(std::string_view marker, std::string_view text, Offset start)
{
    if (marker.empty())
        return kNotFound;
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    const size_t n = marker.size();
    if (from >= text.size() || text.size() - from < n)
        return kNotFound;
    const char* base = text.data();
    const char* p = base + from;
    if (n == 1) {
        const char* end = base + text.size();
#if defined(__SSE2__)
        // The next byte is mostly close by (a field's closing quote): a look at the
        // next 64 bytes before memchr, whose start-up costs more than that.
        const __m128i wanted = _mm_set1_epi8(marker[0]);
        for (const char* near = end - p > 64 ? p + 64 : end; near - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
            if (mask != 0)
                return static_cast<Offset>(p + __builtin_ctz(mask) - base);
        }
#endif
        const void* hit = std::memchr(p, marker[0], static_cast<size_t>(end - p));
        return hit == nullptr ? kNotFound : static_cast<Offset>(static_cast<const char*>(hit) - base);
    }
    // The same result as the plain scan, found faster: a position is a candidate only
    // when both its first and its last byte match, which in HTML (where the first byte
    // is often "<" or a quote) rules out nearly every position without a compare.
    const char* last = base + (text.size() - n); // the last position a match may start at
    const char head = marker[0];
    const char tail = marker[n - 1];
    const char* middle = marker.data() + 1;
    const size_t middleSize = n - 2;
    // Many searches of a parser end a byte or two on, at the next field's marker.
    for (const char* near = last - p > 1 ? p + 1 : last; p <= near; ++p)
        if (p[0] == head && p[n - 1] == tail && SameBytes(p + 1, middle, middleSize))
            return static_cast<Offset>(p - base);
#if defined(__SSE2__)
    // Further on, sixteen positions at a time.
    const __m128i heads = _mm_set1_epi8(head);
    const __m128i tails = _mm_set1_epi8(tail);
    while (last - p >= 15) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, heads), _mm_cmpeq_epi8(b, tails))));
        while (mask != 0) {
            const int j = __builtin_ctz(mask);
            if (SameBytes(p + j + 1, middle, middleSize))
                return static_cast<Offset>(p + j - base);
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= last; ++p)
        if (p[0] == head && p[n - 1] == tail && SameBytes(p + 1, middle, middleSize))
            return static_cast<Offset>(p - base);
    return kNotFound;
}

std::string_view TakeBetweenView(std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    const Offset o = FindMarker(open, text, cursor);
    const Offset s = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, text, s);
    cursor = c;
    if (c == kNotFound || s < 0 || s >= c)
        return {};
    return text.substr(static_cast<size_t>(s), static_cast<size_t>(c - s));
}

std::string TakeBetween(std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    return std::string(TakeBetweenView(text, open, close, cursor));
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

} // namespace shuhai
