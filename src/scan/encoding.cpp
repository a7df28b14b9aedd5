// GBK/UTF-8 conversions by table look-up (tables generated at build time from glibc
// iconv CP936), with runs of ASCII copied sixteen bytes at a time.
#include "scan/encoding.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/gbk_tables.h"

namespace shuhai {
namespace {

constexpr size_t kRun = 16;

uint8_t Byte(const char* p)
{
    return static_cast<uint8_t>(*p);
}

char* PutUtf8(char* d, uint32_t cp)
{
    if (cp < 0x800) {
        d[0] = static_cast<char>(0xC0 | (cp >> 6));
        d[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return d + 2;
    }
    d[0] = static_cast<char>(0xE0 | (cp >> 12));
    d[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return d + 3;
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
void GbkRunToUtf8(const char*& p, const char* stop, const char* end, char*& d)
{
    while (p < stop) {
        const uint8_t b = Byte(p);
        if (b < 0x80) {
            CopyAscii(p, end, d);
            continue;
        }
        uint32_t cp = gbk_tables::kSingle[b - 0x80];
        std::ptrdiff_t used = 1;
        if (cp == 0 && end - p >= 2) {
            cp = gbk_tables::kPair[(b - 0x80) << 8 | Byte(p + 1)];
            used = 2;
        }
        if (cp == 0) {
            cp = 0xFFFD;
            used = 1;
        }
        d = PutUtf8(d, cp);
        p += used;
    }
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
    out.reserve(utf8.size());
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

} // namespace shuhai
