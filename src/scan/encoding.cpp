// Conversions of the stored text, UTF-8, GB18030 and Big5 by table look-up (tables
// generated at build time from glibc iconv), with runs of ASCII copied sixteen bytes at
// a time.
#include "scan/encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/big5_table.h"
#include "scan/gbk_tables.h"
#include "scan/large_text.h"

namespace shuhai {
namespace {

constexpr size_t kRun = 16;

uint8_t Byte(const char* p)
{
    return static_cast<uint8_t>(*p);
}

// The UTF-8 form of a code point packed into one word: its bytes in memory order, and
// its length in the top byte (where a fourth byte would go). 0 for no code point.
constexpr uint32_t PackUtf8(uint32_t cp)
{
    if (cp == 0)
        return 0;
    std::array<uint32_t, 3> bytes {};
    uint32_t size = 3;
    if (cp < 0x800) {
        bytes = { 0xC0 | cp >> 6, 0x80 | (cp & 0x3F), 0 };
        size = 2;
    } else {
        bytes = { 0xE0 | cp >> 12, 0x80 | (cp >> 6 & 0x3F), 0x80 | (cp & 0x3F) };
    }
    if constexpr (std::endian::native == std::endian::little)
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | size << 24;
    else
        return bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | size;
}

template <size_t N> constexpr std::array<uint32_t, N> PackTable(const uint16_t (&codePoints)[N])
{
    std::array<uint32_t, N> packed {};
    for (size_t i = 0; i < N; ++i)
        packed[i] = PackUtf8(codePoints[i]);
    return packed;
}

// The GBK tables as packed UTF-8, made at compile time: a character is written by one
// look-up and one four-byte store.
constexpr auto kSingleUtf8 = PackTable(gbk_tables::kSingle);
constexpr auto kPairUtf8 = PackTable(gbk_tables::kPair);

uint32_t PackedSize(uint32_t packed)
{
    if constexpr (std::endian::native == std::endian::little)
        return packed >> 24;
    else
        return packed & 0xFF;
}

// Copies the ASCII byte at `p` to `d` with the ASCII bytes after it, up to sixteen in
// all, and moves both on. Sixteen bytes are moved at once where the text has them; `d`
// has room for them.
inline void CopyAscii(const char*& p, const char* end, char*& d)
{
    constexpr uint64_t kHigh = 0x8080808080808080u;
    if (end - p < static_cast<std::ptrdiff_t>(kRun)) {
        *d++ = *p++;
        return;
    }
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(d, p, kRun);
    // The first high bit in memory order marks the first byte that is not ASCII.
    const auto firstHigh = [](uint64_t word) {
        const uint64_t high = word & kHigh;
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<size_t>(std::countr_zero(high)) / 8;
        else
            return static_cast<size_t>(std::countl_zero(high)) / 8;
    };
    const size_t n = (a & kHigh) != 0 ? firstHigh(a) : (b & kHigh) != 0 ? 8 + firstHigh(b) : kRun;
    p += n;
    d += n;
}

// The code point of the UTF-8 sequence of two to four bytes at `p` (lead byte 0x80 or
// above), setting `size` to its length; 0 when it is malformed, with `size` the length of
// its maximal part that could still have become a character (at least the lead byte).
uint32_t DecodeMultiByte(const char* p, const char* end, std::ptrdiff_t& size)
{
    const uint8_t lead = Byte(p);
    std::ptrdiff_t length = 0;
    uint8_t low = 0x80; // the range of the byte after the lead, which rules out
    uint8_t high = 0xBF; // overlong forms, surrogates and code points beyond U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    size = 1;
    if (length == 0)
        return 0;
    uint32_t cp = lead & (0x7Fu >> length);
    for (std::ptrdiff_t k = 1; k < length; ++k) {
        if (end - p <= k)
            return 0;
        const uint8_t b = Byte(p + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
        cp = cp << 6 | (b & 0x3Fu);
        size = k + 1;
    }
    return cp;
}

// The code point of a strict three-byte sequence at `p` (nearly every Chinese character),
// tested in one go; 0 when it is none, for DecodeMultiByte to look at.
inline uint32_t ThreeByteCodePoint(const char* p, const char* end)
{
    if (end - p < 3)
        return 0;
    const uint32_t b0 = Byte(p);
    const uint32_t b1 = Byte(p + 1);
    const uint32_t b2 = Byte(p + 2);
    if ((b0 & 0xF0) != 0xE0 || ((b1 & 0xC0) | (b2 & 0xC0) << 8) != 0x8080)
        return 0;
    const uint32_t cp = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
    const bool overlongOrSurrogate = cp < 0x800 || cp - 0xD800 < 0x800;
    return overlongOrSurrogate ? 0 : cp;
}

// The four-byte GB18030 sequences are numbered byte by byte over 0x81-0xFE, 0x30-0x39,
// 0x81-0xFE, 0x30-0x39; those of the BMP come first, those from 0x90 onwards follow the
// supplementary code points one by one.
constexpr uint32_t kFourPerLead = 12600;
constexpr uint32_t kFirstSupplementaryFour = (0x90 - 0x81) * kFourPerLead;

uint32_t WidePairCodePoint(uint16_t pair)
{
    const auto* const begin = std::begin(gbk_tables::kWidePairs);
    const auto* const found = std::find(begin, std::end(gbk_tables::kWidePairs), pair);
    return found == std::end(gbk_tables::kWidePairs) ? 0 : gbk_tables::kWidePairCodePoints[found - begin];
}

// The code point of a stored character that the CP936 tables do not hold, setting `size`:
// a four-byte GB18030 sequence or a two-byte one beyond the BMP. 0 when it is none.
uint32_t RareCodePoint(const char* p, const char* end, std::ptrdiff_t& size)
{
    const auto in = [&](std::ptrdiff_t k, uint8_t low, uint8_t high) {
        return end - p > k && Byte(p + k) >= low && Byte(p + k) <= high;
    };
    if (!in(0, 0x81, 0xFE))
        return 0;
    if (in(1, 0x30, 0x39) && in(2, 0x81, 0xFE) && in(3, 0x30, 0x39)) {
        const uint32_t index = (((Byte(p) - 0x81u) * 10 + (Byte(p + 1) - 0x30u)) * 126 + (Byte(p + 2) - 0x81u)) * 10
            + (Byte(p + 3) - 0x30u);
        uint32_t cp = 0;
        if (index < std::size(gbk_tables::kFour))
            cp = gbk_tables::kFour[index];
        else if (index >= kFirstSupplementaryFour && index - kFirstSupplementaryFour < 0x100000)
            cp = 0x10000 + (index - kFirstSupplementaryFour);
        size = 4;
        return cp;
    }
    if (end - p < 2)
        return 0;
    size = 2;
    return WidePairCodePoint(static_cast<uint16_t>(Byte(p) << 8 | Byte(p + 1)));
}

// The code point of the stored character at `p` (first byte 0x80 or above), setting
// `size`; 0 when the byte starts no character.
uint32_t StoredCodePoint(const char* p, const char* end, std::ptrdiff_t& size)
{
    const uint8_t b = Byte(p);
    size = 1;
    if (const uint32_t cp = gbk_tables::kSingle[b - 0x80])
        return cp;
    if (end - p >= 2) {
        if (const uint32_t cp = gbk_tables::kPair[(b - 0x80) << 8 | Byte(p + 1)]) {
            size = 2;
            return cp;
        }
    }
    std::ptrdiff_t rareSize = 1;
    if (const uint32_t cp = RareCodePoint(p, end, rareSize)) {
        size = rareSize;
        return cp;
    }
    return 0;
}

char* PutUtf8(char* d, uint32_t cp)
{
    if (cp < 0x80) {
        *d++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *d++ = static_cast<char>(0xC0 | cp >> 6);
        *d++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *d++ = static_cast<char>(0xE0 | cp >> 12);
        *d++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *d++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *d++ = static_cast<char>(0xF0 | cp >> 18);
        *d++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *d++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *d++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return d;
}

// Writes the stored form of a code point (given as FormNumber of the generator: one,
// two or four bytes from the most significant), "?" for 0.
char* PutForm(char* d, uint32_t form)
{
    if (form == 0) {
        *d++ = '?';
    } else if (form < 0x100) {
        *d++ = static_cast<char>(form);
    } else if (form < 0x10000) {
        d[0] = static_cast<char>(form >> 8);
        d[1] = static_cast<char>(form & 0xFF);
        d += 2;
    } else {
        d[0] = static_cast<char>(form >> 24);
        d[1] = static_cast<char>(form >> 16 & 0xFF);
        d[2] = static_cast<char>(form >> 8 & 0xFF);
        d[3] = static_cast<char>(form & 0xFF);
        d += 4;
    }
    return d;
}

// The stored form of a supplementary code point: one of the few two-byte GB18030
// characters, else its four-byte sequence.
uint32_t SupplementaryForm(uint32_t cp)
{
    const auto* const codePoints = std::begin(gbk_tables::kWidePairCodePoints);
    const auto* const found = std::find(codePoints, std::end(gbk_tables::kWidePairCodePoints), cp);
    if (found != std::end(gbk_tables::kWidePairCodePoints))
        return gbk_tables::kWidePairs[found - codePoints];
    const uint32_t index = cp - 0x10000 + kFirstSupplementaryFour;
    return (0x81 + index / kFourPerLead) << 24 | (0x30 + index / 1260 % 10) << 16 | (0x81 + index / 10 % 126) << 8
        | (0x30 + index % 10);
}

// Writes the stored form of any code point; "?" where it has none.
char* PutGbk(char* d, uint32_t cp)
{
    if (cp < 0x80) {
        *d++ = static_cast<char>(cp);
        return d;
    }
    return PutForm(d, cp < 0x10000 ? gbk_tables::kEncode[cp] : SupplementaryForm(cp));
}

// The two-byte stored form of every code point of the BMP that has one which the stored
// text → UTF-8 direction reads back as that code point; 0 for every other.
constexpr auto kPairComingBack = [] {
    std::array<uint16_t, 0x10000> pairs {};
    for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
        const uint32_t form = gbk_tables::kEncode[cp];
        const uint32_t lead = form >> 8;
        if (lead >= 0x81 && lead < 0x100 && gbk_tables::kSingle[lead - 0x80] == 0
            && gbk_tables::kPair[(lead - 0x80) << 8 | (form & 0xFF)] == cp)
            pairs[cp] = static_cast<uint16_t>(form);
    }
    return pairs;
}();

// Converts a page to the stored text, `convert` taking the character at `p` (first byte
// 0x80 or above) to `d` and giving its length in the input; the stored form of a piece of
// input is at most `Growth` times as long. Each piece is written straight into the
// string, which grows by a piece at a time (a large page's text is then only as big as
// written).
template <size_t Growth, typename Convert> std::string PageToGbk(std::string_view page, Convert convert)
{
    constexpr std::ptrdiff_t kPiece = 65536;
    const auto RoomFor = [](std::ptrdiff_t bytes) { return static_cast<size_t>(bytes) * Growth + kRun; };
    std::string out;
    // Room for the whole text and the first piece's growth: a short text (a name, a
    // marker) asks for no more than it may need.
    ReserveLargeText(out, page.size() + RoomFor(std::min(kPiece, static_cast<std::ptrdiff_t>(page.size()))));
    const char* p = page.data();
    const char* end = p + page.size();
    size_t written = 0;
    while (p < end) {
        const char* stop = p + std::min(kPiece, end - p);
        out.resize(written + RoomFor(stop - p));
        char* const start = out.data();
        char* d = start + written;
        while (p < stop) {
            if (Byte(p) < 0x80)
                CopyAscii(p, end, d);
            else
                p += convert(p, end, d);
        }
        written = static_cast<size_t>(d - start);
    }
    out.resize(written);
    return out;
}

// The first byte from `p` that is not ASCII, or `end`.
const char* AsciiRunEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        // The high bit of each byte, which only a byte beyond ASCII has.
        const auto high
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        if (high != 0)
            return p + __builtin_ctz(high);
    }
#endif
    while (p < end && Byte(p) < 0x80)
        ++p;
    return p;
}

inline std::ptrdiff_t Utf8CharacterToGbk(const char* p, const char* end, char*& d)
{
    if (const uint32_t cp = ThreeByteCodePoint(p, end)) {
        d = PutGbk(d, cp);
        return 3;
    }
    std::ptrdiff_t size = 1;
    const uint32_t cp = DecodeMultiByte(p, end, size);
    d = cp != 0 ? PutGbk(d, cp) : PutForm(d, 0);
    return size;
}

std::ptrdiff_t Gb18030CharacterToGbk(const char* p, const char* end, char*& d)
{
    std::ptrdiff_t size = 1;
    const uint32_t cp = StoredCodePoint(p, end, size);
    d = cp != 0 ? PutGbk(d, cp) : PutForm(d, 0);
    return size;
}

std::ptrdiff_t Big5CharacterToGbk(const char* p, const char* end, char*& d)
{
    const uint8_t lead = Byte(p);
    if (const uint32_t cp = big5_table::kSingle[lead - 0x80]) {
        d = PutGbk(d, cp);
        return 1;
    }
    if (end - p < 2) {
        *d++ = '?';
        return 1;
    }
    if (const uint32_t cp = big5_table::kPair[(lead - 0x80) << 8 | Byte(p + 1)]) {
        d = PutGbk(d, cp);
        return 2;
    }
    const auto pair = static_cast<uint16_t>(lead << 8 | Byte(p + 1));
    const auto* const pairs = std::begin(big5_table::kDoublePairs);
    const auto* const found = std::find(pairs, std::end(big5_table::kDoublePairs), pair);
    if (found == std::end(big5_table::kDoublePairs)) {
        *d++ = '?';
        return 1;
    }
    d = PutGbk(d, big5_table::kDoubleFirst[found - pairs]);
    d = PutGbk(d, big5_table::kDoubleSecond[found - pairs]);
    return 2;
}

// Converts the stored text from `p` into UTF-8 at `d` until `p` reaches `stop`, reading up to `end` for a
// character that crosses `stop`; `d` has room for three bytes an input byte before
// `stop` and sixteen more. Moves both on. A byte that starts no character becomes
// U+FFFD on its own, so an ASCII marker after a broken lead byte is kept.
void GbkRunToUtf8(const char*& from, const char* stop, const char* end, char*& to)
{
    // Worked on in locals: the bytes written could alias the caller's pointers, which
    // would then be stored and loaded again for every character.
    const char* p = from;
    char* d = to;
    while (p < stop) {
        const uint8_t b = Byte(p);
        if (b < 0x80) {
            CopyAscii(p, end, d);
            continue;
        }
        uint32_t packed = kSingleUtf8[b - 0x80];
        std::ptrdiff_t used = 1;
        if (packed == 0 && end - p >= 2) {
            packed = kPairUtf8[(b - 0x80) << 8 | Byte(p + 1)];
            used = 2;
        }
        if (packed == 0) {
            // GB18030 beyond the CP936 tables: rare, so looked at only here.
            const uint32_t cp = RareCodePoint(p, end, used);
            d = cp != 0 ? PutUtf8(d, cp) : PutUtf8(d, 0xFFFD);
            p += cp != 0 ? used : 1;
            continue;
        }
        // The fourth byte lands in the room after the character and is written over next.
        std::memcpy(d, &packed, 4);
        d += PackedSize(packed);
        p += used;
    }
    from = p;
    to = d;
}

} // namespace

void AppendGbkAsUtf8(std::string& out, std::string_view gbk)
{
    // In pieces through a buffer on the stack, so that `out` grows by what is written
    // rather than by three times the input.
    constexpr size_t kPiece = 4096;
    char buffer[kPiece * 3 + kRun];
    const char* p = gbk.data();
    const char* end = p + gbk.size();
    while (p < end) {
        char* d = buffer;
        GbkRunToUtf8(p, p + std::min<std::ptrdiff_t>(kPiece, end - p), end, d);
        out.append(buffer, static_cast<size_t>(d - buffer));
    }
}

char* WriteGbkAsUtf8(char* out, std::string_view gbk)
{
    const char* p = gbk.data();
    const char* end = p + gbk.size();
    GbkRunToUtf8(p, end, end, out);
    return out;
}

std::string GbkToUtf8(std::string_view gbk)
{
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    AppendGbkAsUtf8(out, gbk);
    return out;
}

size_t AsciiPrefix(std::string_view text)
{
    return static_cast<size_t>(AsciiRunEnd(text.data(), text.data() + text.size()) - text.data());
}

std::string Utf8ToGbk(std::string_view utf8)
{
    // Two bytes of UTF-8 may become a four-byte sequence.
    return PageToGbk<2>(utf8, Utf8CharacterToGbk);
}

char* WriteUtf8AsGbk(char* out, std::string_view utf8, bool& comesBack)
{
    // Worked on in locals, as in GbkRunToUtf8. Two bytes of UTF-8 may become a four-byte
    // sequence; an ASCII run writes sixteen.
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    char* d = out;
    bool back = true;
    while (p < end) {
        if (Byte(p) < 0x80) {
            CopyAscii(p, end, d);
            continue;
        }
        std::ptrdiff_t size = 3;
        uint32_t cp = ThreeByteCodePoint(p, end);
        if (cp == 0)
            cp = DecodeMultiByte(p, end, size);
        const uint16_t pair = cp < 0x10000 ? kPairComingBack[cp] : 0;
        if (pair != 0) { // nearly every character
            d[0] = static_cast<char>(pair >> 8);
            d[1] = static_cast<char>(pair & 0xFF);
            d += 2;
        } else {
            // A malformed sequence, or a character whose form is not a pair or may not come back.
            back = false;
            d = cp != 0 ? PutGbk(d, cp) : PutForm(d, 0);
        }
        p += size;
    }
    comesBack = comesBack && back;
    return d;
}

std::string_view Utf8ToGbkInPlace(std::span<char> utf8, std::string& held)
{
    char* const start = utf8.data();
    const char* p = start;
    const char* const end = start + utf8.size();
    char* d = start;
    while (p < end) {
        // Once the text written lies a whole run behind the bytes still to read, it is
        // written as PageToGbk writes it: what a step writes stays clear of them.
        const bool clear = p - d >= static_cast<std::ptrdiff_t>(kRun);
        if (Byte(p) < 0x80) {
            if (clear) {
                CopyAscii(p, end, d);
                continue;
            }
            // An ASCII run stays as it is; it moves only once some character has shrunk.
            const char* const run = p;
            p = AsciiRunEnd(p, end);
            if (d != run)
                std::memmove(d, run, static_cast<size_t>(p - run));
            d += p - run;
            continue;
        }
        // Closer than that, a character's stored form is made aside and checked first.
        char form[4];
        char* const at = clear ? d : form;
        char* f = at;
        const std::ptrdiff_t used = Utf8CharacterToGbk(p, end, f);
        const std::ptrdiff_t size = f - at;
        if (!clear) {
            if (d + size > p + used) {
                // The stored form would run over bytes not yet read: the rest is
                // converted beside the page, after what the page already holds.
                held.assign(start, static_cast<size_t>(d - start));
                held += Utf8ToGbk(std::string_view(p, static_cast<size_t>(end - p)));
                return held;
            }
            std::memcpy(d, form, static_cast<size_t>(size));
        }
        d += size;
        p += used;
    }
    return { start, static_cast<size_t>(d - start) };
}

std::string Gb18030ToGbk(std::string_view gb18030)
{
    // Every character's stored form is as long as its GB18030 form or shorter.
    return PageToGbk<1>(gb18030, Gb18030CharacterToGbk);
}

std::string Big5ToGbk(std::string_view big5)
{
    // Byte 0x80 (U+0080) and the pairs of a letter and a combining mark become four-byte
    // sequences.
    return PageToGbk<4>(big5, Big5CharacterToGbk);
}

bool IsUtf8(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (Byte(p) < 0x80) {
            ++p;
            continue;
        }
        std::ptrdiff_t size = 1;
        if (DecodeMultiByte(p, end, size) == 0)
            return false;
        p += size;
    }
    return true;
}

size_t Utf8CharacterLength(std::string_view s)
{
    if (s.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80)
        return 1;
    const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || s.size() < length)
        return 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    const auto second = static_cast<unsigned char>(s[1]);
    if (second < low || second > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsPlainUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0 || c < 0x20 || c == 0x7F)
            return false;
        i += length;
    }
    return true;
}

std::string QuotedForMessage(std::string_view text, size_t maxBytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            quoted += text[i++];
        } else if (const size_t length = c >= 0x80 ? Utf8CharacterLength(text.substr(i)) : 0; length > 0) {
            quoted += text.substr(i, length);
            i += length;
        } else {
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xF];
            ++i;
        }
    }
    quoted += '"';
    if (i < text.size())
        quoted += " (cut, " + std::to_string(text.size()) + " bytes in all)";
    return quoted;
}

} // namespace shuhai
