// Byte-level marker scanning primitives.
#include "scan/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shuhai {

namespace {

// True when the `n` bytes at `a` and `b` are equal; markers are short, so no call: eight
// bytes a compare, then one at a time.
inline bool SameBytes(const char* a, const char* b, size_t n)
{
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

namespace detail {

Offset FindByteFrom(char byte, std::string_view text, size_t from)
{
    const char* base = text.data();
    const char* p = base + from;
    const char* end = base + text.size();
#if defined(__SSE2__)
    // The next byte is mostly close by (a field's closing quote): a look at the
    // next 64 bytes before memchr, whose start-up costs more than that.
    const __m128i wanted = _mm_set1_epi8(byte);
    for (const char* near = end - p > 64 ? p + 64 : end; near - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        if (mask != 0)
            return static_cast<Offset>(p + __builtin_ctz(mask) - base);
    }
#endif
    const void* hit = std::memchr(p, byte, static_cast<size_t>(end - p));
    return hit == nullptr ? kNotFound : static_cast<Offset>(static_cast<const char*>(hit) - base);
}

Offset FindLongerFrom(std::string_view marker, std::string_view text, size_t from)
{
    const size_t n = marker.size();
    const char* base = text.data();
    const char* p = base + from;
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

} // namespace detail

size_t FindEach(char byte, std::string_view text, size_t from, std::span<size_t> found)
{
    size_t count = 0;
    size_t at = from;
#if defined(__SSE2__)
    // Sixteen bytes a load, every match of a load taken from its mask.
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; at + 16 <= text.size() && count < found.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
             mask != 0 && count < found.size(); mask &= mask - 1)
            found[count++] = at + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < text.size() && count < found.size(); ++at)
        if (text[at] == byte)
            found[count++] = at;
    return count;
}

bool FindQuotedRun(std::string_view text, size_t open, std::span<size_t> quotes)
{
    if (FindEach('\'', text, open, quotes) < quotes.size() || quotes[0] != open)
        return false;
    for (size_t next = 2; next < quotes.size(); next += 2) {
        const size_t close = quotes[next - 1];
        if (quotes[next] != close + 2 || text[close + 1] != ',')
            return false;
    }
    return true;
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
