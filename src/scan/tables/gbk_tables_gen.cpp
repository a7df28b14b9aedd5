// Build-time generator of the GBK tables: asks glibc iconv (code page CP936) once for
// every single byte, byte pair and BMP code point, and writes the answers as C++ arrays,
// so that the program converts with table look-ups and starts without building them.
//
//   gbk_tables_gen OUTPUT
//
// It stops with an error when iconv answers in a way the tables cannot hold (a character
// of more than two bytes, a byte pair giving two characters), so a changed iconv cannot
// silently change a conversion.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <iconv.h>

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "gbk_tables_gen: %s\n", why.c_str());
    std::exit(1);
}

struct Answer {
    bool ok = false; // converted every input byte
    size_t consumed = 0;
    std::string output;
};

Answer Convert(iconv_t cd, const std::string& input)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* in = const_cast<char*>(input.data());
    size_t left = input.size();
    char* out = buffer;
    size_t room = sizeof buffer;
    const size_t rc = iconv(cd, &in, &left, &out, &room);
    Answer a;
    a.ok = rc != static_cast<size_t>(-1) && left == 0;
    a.consumed = input.size() - left;
    a.output.assign(buffer, static_cast<size_t>(out - buffer));
    return a;
}

// The one BMP code point of a UTF-8 text, or -1 when it is not exactly one.
long OneCodePoint(const std::string& utf8)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    if (utf8.size() == 1 && b(0) < 0x80)
        return b(0);
    if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0)
        return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0)
        return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return -1;
}

std::string Utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

void WriteArray(FILE* f, const char* name, const std::vector<uint16_t>& values)
{
    std::fprintf(f, "inline constexpr uint16_t %s[%zu] = {", name, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s%u,", i % 16 == 0 ? "\n" : "", values[i]);
    std::fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail("usage: gbk_tables_gen OUTPUT");
    const iconv_t fromGbk = iconv_open("UTF-8", "CP936");
    const iconv_t toGbk = iconv_open("CP936", "UTF-8");
    if (fromGbk == reinterpret_cast<iconv_t>(-1) || toGbk == reinterpret_cast<iconv_t>(-1))
        Fail("iconv has no CP936");

    // Bytes 0x80 to 0xFF on their own: a code point, or 0 when the byte is no character.
    std::vector<uint16_t> single(128, 0);
    for (int b = 0; b < 0x100; ++b) {
        const Answer a = Convert(fromGbk, std::string(1, static_cast<char>(b)));
        const long cp = a.ok ? OneCodePoint(a.output) : -1;
        if (b < 0x80 && cp != b)
            Fail("CP936 does not keep ASCII byte " + std::to_string(b));
        if (b >= 0x80 && cp > 0)
            single[b - 0x80] = static_cast<uint16_t>(cp);
    }
    // A byte 0x80 to 0xFF that is no character on its own, with any byte after it:
    // the code point of the pair, or 0 when the pair is no character.
    std::vector<uint16_t> pair(128 * 256, 0);
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (single[lead - 0x80] != 0)
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const Answer a = Convert(fromGbk, { static_cast<char>(lead), static_cast<char>(trail) });
            if (a.consumed == 0 && errno != EINVAL)
                continue;
            const long cp = a.ok ? OneCodePoint(a.output) : -1;
            if (cp <= 0 || a.consumed != 2)
                Fail("unexpected conversion of GBK pair " + std::to_string(lead) + "," + std::to_string(trail));
            pair[(lead - 0x80) << 8 | trail] = static_cast<uint16_t>(cp);
        }
    }
    // Every BMP code point from 0x80: its GBK form as one number (a single byte below
    // 0x100, else lead << 8 | trail), or 0 when it has none.
    std::vector<uint16_t> encode(0x10000, 0);
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const Answer a = Convert(toGbk, Utf8Of(cp));
        if (!a.ok || a.output.empty())
            continue;
        const auto b = [&](size_t k) { return static_cast<unsigned char>(a.output[k]); };
        if (a.output.size() == 1 && b(0) >= 0x80)
            encode[cp] = b(0);
        else if (a.output.size() == 2 && b(0) >= 0x80)
            encode[cp] = static_cast<uint16_t>(b(0) << 8 | b(1));
        else
            Fail("unexpected GBK form of code point " + std::to_string(cp));
    }

    iconv_close(fromGbk);
    iconv_close(toGbk);

    FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr)
        Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(f,
        "// Generated by gbk_tables_gen from glibc iconv CP936; do not edit.\n#pragma once\n\n"
        "#include <cstdint>\n\nnamespace shuhai::gbk_tables {\n\n");
    WriteArray(f, "kSingle", single);
    WriteArray(f, "kPair", pair);
    WriteArray(f, "kEncode", encode);
    std::fprintf(f, "} // namespace shuhai::gbk_tables\n");
    if (std::fclose(f) != 0)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
