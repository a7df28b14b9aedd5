// GBK/UTF-8 conversions by table look-up (tables generated at build time from glibc
// iconv CP936), with runs of ASCII copied sixteen bytes at a time.
#include "scan/encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
constexpr uint32_t kReplacementUtf8 = PackUtf8(0xFFFD);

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

// Converts GBK from `p` into `d` until `p` reaches `stop`, reading up to `end` for a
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
            packed = kReplacementUtf8;
            used = 1;
        }
        // The fourth byte lands in the room after the character and is written over next.
        std::memcpy(d, &packed, 4);
        d += PackedSize(packed);
        p += used;
    }
    from = p;
    to = d;
}

// The code point of the strict UTF-8 sequence of two or three bytes at `p` (lead byte
// 0x80 or above), setting `size`; 0 when it is none (no overlong form, no surrogate).
uint32_t DecodeMultiByte(const char* p, const char* end, std::ptrdiff_t& size)
{
    const uint8_t lead = Byte(p);
    const auto cont = [&](std::ptrdiff_t k) { return end - p > k && (Byte(p + k) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!cont(1))
            return 0;
        size = 2;
        return (lead & 0x1Fu) << 6 | (Byte(p + 1) & 0x3Fu);
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        const uint32_t cp = (lead & 0x0Fu) << 12 | (Byte(p + 1) & 0x3Fu) << 6 | (Byte(p + 2) & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        size = 3;
        return cp;
    }
    return 0;
}

// The code point of a strict three-byte sequence at `p` (nearly every Chinese character),
// tested in one go; 0 when it is none, for DecodeMultiByte to look at.
uint32_t ThreeByteCodePoint(const char* p, const char* end)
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

// Writes the GBK form of a code point from 0x80, "?" when it has none.
char* PutGbk(char* d, uint32_t cp)
{
    const uint16_t gbk = gbk_tables::kEncode[cp];
    if (gbk == 0) {
        *d++ = '?';
    } else if (gbk < 0x100) {
        *d++ = static_cast<char>(gbk);
    } else {
        d[0] = static_cast<char>(gbk >> 8);
        d[1] = static_cast<char>(gbk & 0xFF);
        d += 2;
    }
    return d;
}

// UTF-8 to GBK. Every character's GBK form is at most as long as its UTF-8 form, so
// each piece of input is written straight into the string, which grows by a piece at a
// time (a large page's text is then only as big as written). With `strict`, the first
// sequence that is not strict UTF-8 empties the text; otherwise it becomes "?" (a
// four-byte character with all its continuation bytes, anything else one byte).
std::string Utf8Text(std::string_view utf8, bool strict)
{
    constexpr std::ptrdiff_t kPiece = 65536;
    std::string out;
    ReserveLargeText(out, utf8.size());
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    size_t written = 0;
    while (p < end) {
        const char* stop = p + std::min(kPiece, end - p);
        out.resize(written + static_cast<size_t>(end - p < kPiece + 16 ? end - p : kPiece + 16));
        char* const start = out.data();
        char* d = start + written;
        while (p < stop) {
            if (Byte(p) < 0x80) {
                CopyAscii(p, end, d);
                continue;
            }
            if (const uint32_t cp = ThreeByteCodePoint(p, end)) {
                d = PutGbk(d, cp);
                p += 3;
                continue;
            }
            std::ptrdiff_t size = 0;
            if (const uint32_t cp = DecodeMultiByte(p, end, size)) {
                d = PutGbk(d, cp);
                p += size;
                continue;
            }
            if (strict)
                return {};
            const uint8_t lead = Byte(p);
            std::ptrdiff_t skip = 1;
            if (lead >= 0xF0 && lead <= 0xF4)
                while (skip < 4 && end - p > skip && (Byte(p + skip) & 0xC0) == 0x80)
                    ++skip;
            *d++ = '?';
            p += skip;
        }
        written = static_cast<size_t>(d - start);
    }
    out.resize(written);
    return out;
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

std::string Utf8ToGbk(std::string_view utf8)
{
    return Utf8Text(utf8, false);
}

std::string StrictUtf8PageToGbk(std::string_view utf8)
{
    return Utf8Text(utf8, true);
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
