// Build-time generator of the tables of the stored text (GBK, GB18030 where GBK has no
// form): asks glibc iconv once for every single byte, byte pair, four-byte sequence and
// BMP code point, and writes the answers as C++ arrays, so that the program converts with
// table look-ups and starts without building them.
//
//   gbk_tables_gen OUTPUT
//
// Reading takes code page CP936 first and GB18030 for every sequence CP936 leaves
// undefined; writing takes a character's CP936 form where it has one, else its GB18030
// form. It stops with an error when iconv answers in a way the tables cannot hold or
// that would not read back as written, so a changed iconv cannot silently change a
// conversion.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "iconv_answers.h"

namespace {

using tables::CodePoints;
using tables::Converter;
using tables::Utf32Of;

[[noreturn]] void Fail(const std::string& why)
{
    tables::Fail("gbk_tables_gen", why);
}

// The four-byte GB18030 sequences below 0x90 cover the BMP: byte by byte 0x81-0xFE,
// 0x30-0x39, 0x81-0xFE, 0x30-0x39, numbered in that order.
constexpr int kFourBelowSupplementary = (0x90 - 0x81) * 12600;
constexpr int kFourBmp = 39420;

std::string FourBytes(int index)
{
    return { static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10) };
}

// The one code point `bytes` read as, or 0 when they are not exactly one character.
char32_t OneCharacter(Converter& reader, const std::string& bytes)
{
    const Converter::Answer a = reader.Convert(bytes);
    const std::vector<char32_t> cps = CodePoints(a.output);
    return a.ok && cps.size() == 1 ? cps[0] : 0;
}

// A form of one to four bytes as one number, its bytes from the most significant:
// below 0x100 one byte, below 0x10000 two, else four.
uint32_t FormNumber(const std::string& bytes)
{
    uint32_t n = 0;
    for (unsigned char b : bytes)
        n = n << 8 | b;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail("usage: gbk_tables_gen OUTPUT");
    Converter fromGbk("UTF-32BE", "CP936");
    Converter fromGb18030("UTF-32BE", "GB18030");
    Converter toGbk("CP936", "UTF-32BE");
    Converter toGb18030("GB18030", "UTF-32BE");

    // Bytes 0x80 to 0xFF on their own: a code point, or 0 when the byte is no character.
    std::vector<uint16_t> single(128, 0);
    for (int b = 0; b < 0x100; ++b) {
        const char32_t cp = OneCharacter(fromGbk, std::string(1, static_cast<char>(b)));
        if (b < 0x80 && (cp != static_cast<char32_t>(b) && b != 0))
            Fail("CP936 does not keep ASCII byte " + std::to_string(b));
        if (b >= 0x80 && cp > 0xFFFF)
            Fail("CP936 byte " + std::to_string(b) + " beyond the BMP");
        if (b >= 0x80)
            single[b - 0x80] = static_cast<uint16_t>(cp);
    }
    // A byte 0x81 to 0xFE with any byte after it: the BMP code point of the pair in
    // CP936, else in GB18030; 0 when neither has one or it lies beyond the BMP, which the
    // wide pairs then hold.
    std::vector<uint16_t> pair(128 * 256, 0);
    std::vector<uint16_t> widePairs;
    std::vector<uint32_t> widePairCodePoints;
    for (int lead = 0x81; lead < 0xFF; ++lead) {
        if (single[lead - 0x80] != 0)
            Fail("CP936 lead byte " + std::to_string(lead) + " is a character on its own");
        for (int trail = 0; trail < 0x100; ++trail) {
            const std::string bytes { static_cast<char>(lead), static_cast<char>(trail) };
            const char32_t gbk = OneCharacter(fromGbk, bytes);
            const char32_t gb18030 = OneCharacter(fromGb18030, bytes);
            if (gbk != 0 && gb18030 != 0 && gbk != gb18030)
                Fail("CP936 and GB18030 read pair " + std::to_string(lead) + "," + std::to_string(trail)
                    + " differently");
            const char32_t cp = gbk != 0 ? gbk : gb18030;
            if (cp == 0)
                continue;
            if (trail < 0x40)
                Fail("pair " + std::to_string(lead) + "," + std::to_string(trail) + " with an ASCII-range trail");
            if (cp <= 0xFFFF) {
                pair[(lead - 0x80) << 8 | trail] = static_cast<uint16_t>(cp);
            } else {
                widePairs.push_back(static_cast<uint16_t>(lead << 8 | trail));
                widePairCodePoints.push_back(static_cast<uint32_t>(cp));
            }
        }
    }
    // Every four-byte sequence below the supplementary planes by its number: its BMP
    // code point, 0 when it is none. Beyond the BMP the sequences follow the code points
    // one by one, which the tests check against iconv.
    std::vector<uint16_t> four(kFourBmp, 0);
    for (int index = 0; index < kFourBelowSupplementary; ++index) {
        const char32_t cp = OneCharacter(fromGb18030, FourBytes(index));
        if (cp == 0)
            continue;
        if (index >= kFourBmp || cp > 0xFFFF)
            Fail("four-byte sequence " + std::to_string(index) + " beyond the BMP's");
        four[index] = static_cast<uint16_t>(cp);
    }
    // Every BMP code point from 0x80: its form as FormNumber gives it, 0 when it has none.
    std::vector<uint32_t> encode(0x10000, 0);
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        Converter::Answer a = toGbk.Convert(Utf32Of(cp));
        if (!a.ok || a.output.empty())
            a = toGb18030.Convert(Utf32Of(cp));
        if (!a.ok || a.output.empty())
            continue;
        const std::string& form = a.output;
        if (form.size() == 3 || form.size() > 4 || static_cast<unsigned char>(form[0]) < 0x80)
            Fail("unexpected form of code point " + std::to_string(cp));
        // What is written must read back as the same character.
        const auto lead = static_cast<unsigned char>(form[0]);
        const auto trail = form.size() > 1 ? static_cast<unsigned char>(form[1]) : 0;
        const char32_t back = form.size() == 1 ? single[lead - 0x80]
            : form.size() == 2                 ? pair[(lead - 0x80) << 8 | trail]
                                               : OneCharacter(fromGb18030, form);
        if (back != cp)
            Fail("the form of code point " + std::to_string(cp) + " reads back as " + std::to_string(back));
        encode[cp] = FormNumber(form);
    }

    FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr)
        Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(f,
        "// Generated by gbk_tables_gen from glibc iconv CP936 and GB18030; do not edit.\n#pragma once\n\n"
        "#include <cstdint>\n\nnamespace shuhai::gbk_tables {\n\n");
    tables::WriteArray(f, "uint16_t", "kSingle", single);
    tables::WriteArray(f, "uint16_t", "kPair", pair);
    tables::WriteArray(f, "uint16_t", "kWidePairs", widePairs);
    tables::WriteArray(f, "uint32_t", "kWidePairCodePoints", widePairCodePoints);
    tables::WriteArray(f, "uint16_t", "kFour", four);
    tables::WriteArray(f, "uint32_t", "kEncode", encode);
    std::fprintf(f, "} // namespace shuhai::gbk_tables\n");
    if (std::fclose(f) != 0)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
