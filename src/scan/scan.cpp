// Byte-level marker scanning primitives.
#include "scan/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shuhai {

namespace {

// True when the marker `m` of `n` bytes (two or more) lies at `p`, whose first and last
// bytes are known to match. Markers are short, so no call: the bytes between are compared
// with loads that may overlap, all inside the marker's span.
template <typename Word> inline Word Load(const char* at)
{
    Word word;
    std::memcpy(&word, at, sizeof(Word));
    return word;
}

inline bool SameMarker(const char* p, const char* m, size_t n)
{
    if (n <= 3)
        return n == 2 || p[1] == m[1];
    if (n <= 8)
        return Load<uint32_t>(p) == Load<uint32_t>(m) && Load<uint32_t>(p + n - 4) == Load<uint32_t>(m + n - 4);
    for (size_t i = 0; i + 8 < n; i += 8)
        if (Load<uint64_t>(p + i) != Load<uint64_t>(m + i))
            return false;
    return Load<uint64_t>(p + n - 8) == Load<uint64_t>(m + n - 8);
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
    const char* m = marker.data();
    const char* base = text.data();
    const char* p = base + from;
    // The same result as the plain scan, found faster: a position is a candidate only
    // when both its first and its last byte match, which in HTML (where the first byte
    // is often "<" or a quote) rules out nearly every position without a compare.
    const char* last = base + (text.size() - n); // the last position a match may start at
    const char head = m[0];
    const char tail = m[n - 1];
#if defined(__SSE2__)
    // Sixteen positions at a time, from the first: a match a byte or two on (the next
    // field's marker) is found by the first load.
    const __m128i heads = _mm_set1_epi8(head);
    const __m128i tails = _mm_set1_epi8(tail);
    for (; last - p >= 15; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        for (auto mask = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, heads), _mm_cmpeq_epi8(b, tails))));
             mask != 0; mask &= mask - 1) {
            const char* candidate = p + __builtin_ctz(mask);
            if (SameMarker(candidate, m, n))
                return static_cast<Offset>(candidate - base);
        }
    }
#endif
    for (; p <= last; ++p)
        if (p[0] == head && p[n - 1] == tail && SameMarker(p, m, n))
            return static_cast<Offset>(p - base);
    return kNotFound;
}

std::string_view TakeBytesBetween(std::string_view text, char open, char close, Offset& cursor)
{
    size_t at = cursor < 0 ? 0 : static_cast<size_t>(cursor);
#if defined(__SSE2__)
    // A field is mostly a few dozen bytes on and short: its opening byte within the next
    // few loads, its closing byte in the load that starts after it. A farther one is left
    // to the searches below, which pass over long stretches faster.
    const __m128i opens = _mm_set1_epi8(open);
    for (const size_t near = at + 64; at + 16 <= text.size() && at < near; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const auto openMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, opens)));
        if (openMask == 0)
            continue;
        const size_t start = at + static_cast<size_t>(__builtin_ctz(openMask)) + 1;
        Offset c = kNotFound;
        if (text.size() - start >= 16) {
            const __m128i field = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start));
            const auto closeMask
                = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(field, _mm_set1_epi8(close))));
            c = closeMask != 0 ? static_cast<Offset>(start + static_cast<size_t>(__builtin_ctz(closeMask)))
                               : FindByteFrom(close, text, start + 16);
        } else {
            c = FindByteFrom(close, text, start);
        }
        cursor = c;
        if (c == kNotFound || static_cast<size_t>(c) == start)
            return {};
        return std::string_view(text.data() + start, static_cast<size_t>(c) - start);
    }
#endif
    // No opening byte in the bytes passed over: the plain form goes on from here.
    Offset from = static_cast<Offset>(at);
    const std::string_view result = TakeMarkersBetween(text, { &open, 1 }, { &close, 1 }, from);
    cursor = from;
    return result;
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
