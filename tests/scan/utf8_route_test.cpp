// The UTF-8 route of the UTF-8 sites: every character kept in its stored form, and each
// malformed sequence one "?" in its place with the rest of the page kept.
#include <gtest/gtest.h>

#include "scan/encoding.h"

namespace shuhai {
namespace {

TEST(Utf8Route, EveryCharacterTakesItsStoredForm)
{
    // A stored form has one, two or four bytes. In a four-byte code the second and fourth bytes
    // are ASCII digits: 한 is 83 36 84 33, where 36 and 33 are "6" and "3". The byte-order mark is
    // converted like any other character, into the GB18030 mark, so a caller that does not want it
    // must cut it off first.
    const struct {
        const char* what;
        std::string utf8;
        std::string stored;
    } cases[] = {
        { "empty", "", "" },
        { "ASCII with a NUL byte", std::string("a\0b", 3), std::string("a\0b", 3) },
        { "two-byte character with a GBK form", "Caf\xC3\xA9", "Caf\xA8\xA6" }, // é
        { "three-byte characters", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4" }, // 中文
        { "euro sign keeps its CP936 byte", "\xE2\x82\xAC", "\x80" },
        { "two-byte GB18030 code CP936 leaves undefined", "\xE1\xB8\xBF", "\xA8\xBC" }, // ḿ
        { "two-byte character without a two-byte form", "\xC6\x90", "\x81\x30\x99\x34" }, // Ɛ
        { "Hangul", "<\xED\x95\x9C>", "<\x83\x36\x84\x33>" }, // 한
        { "byte-order mark", "\xEF\xBB\xBF<html>", "\x84\x31\x95\x33<html>" },
        { "last code point before the surrogates", "\xED\x9F\xBF", "\x83\x36\xC7\x38" }, // U+D7FF
        { "emoji", "\xF0\x9F\x9A\x80!", "\x95\x30\x8B\x34!" }, // 🚀
        { "first supplementary code point", "\xF0\x90\x80\x80", "\x90\x30\x81\x30" },
        { "CJK extension B", "\xF0\xA0\x80\x80", "\x95\x32\x82\x36" }, // 𠀀
        { "supplementary character with a two-byte form", "\xF0\xA0\x82\x87", "\xFE\x51" }, // U+20087
        { "last code point", "\xF4\x8F\xBF\xBF", "\xE3\x32\x9A\x35" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.stored) << c.what;
}

TEST(Utf8Route, EachMalformedSequenceIsOneQuestionMarkAndTheRestStays)
{
    const std::string before = "<html>\xE4\xB8\xAD"; // 中
    const std::string after = "\xE6\x96\x87</html>"; // 文
    const std::string storedBefore = "<html>\xD6\xD0";
    const std::string storedAfter = "\xCE\xC4</html>";
    // Bytes that could begin a valid character count as one sequence; a byte that cannot continue
    // it starts anew. E4 B8 before C3 A9 is one unfinished character, so one "?", and é is kept.
    // After E0 the next byte must be A0 to BF, so in E0 80 AF none belongs to another and each
    // gives its own "?". The literals before "a" are split because "a" is a hex digit and would be
    // taken into the escape.
    const struct {
        const char* what;
        std::string bad;
        std::string stored;
    } cases[] = {
        { "overlong two-byte slash", "\xC0\xAF", "??" }, { "overlong two-byte, lead 0xC1", "\xC1\xBF", "??" },
        { "overlong three-byte slash", "\xE0\x80\xAF", "???" }, { "overlong four-byte", "\xF0\x8F\xBF\xBF", "????" },
        { "high surrogate", "\xED\xA0\x80", "???" }, { "low surrogate", "\xED\xBF\xBF", "???" },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", "????" }, { "lead byte beyond the range", "\xF5\x80", "??" },
        { "0xFE and 0xFF", "\xFE\xFF", "??" }, { "lone continuation byte", "\x80", "?" },
        { "two-byte lead before ASCII",
            "\xC3"
            "a",
            "?a" },
        { "three-byte lead with one continuation",
            "\xE4\xB8"
            "a",
            "?a" },
        { "four-byte lead with two continuations", "\xF0\x9F\x9A!", "?!" },
        { "three-byte lead before another character", "\xE4\xB8\xC3\xA9", "?\xA8\xA6" }, // é kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToGbk(before + c.bad + after), storedBefore + c.stored + storedAfter) << c.what;
        // Alone, the sequence also meets the end of the text, where a lead byte must not make the
        // conversion read on for bytes that are not there.
        EXPECT_EQ(Utf8ToGbk(c.bad), c.stored) << c.what << " alone";
    }
    // A sequence cut short by the end of the text.
    EXPECT_EQ(Utf8ToGbk(before + "\xE6\x96"), storedBefore + "?");
    EXPECT_EQ(Utf8ToGbk(before + "\xF0\x9F\x9A"), storedBefore + "?");
}

// The conversion of a page's pieces one by one: the same bytes as the route, and told to
// come back only where the stored text's UTF-8 is the piece again.
TEST(Utf8Route, PiecesConvertAsTheRouteAndComeBackOnlyWhereTheyDo)
{
    // WriteUtf8AsGbk writes through a bare pointer and returns the end of what it wrote, so the
    // buffer needs its full room from GbkRoomFor beforehand and is cut to length afterwards. The
    // flag goes in as true, so a false seen later comes from the call.
    const auto write = [](std::string_view utf8, bool& comesBack) {
        std::string out(GbkRoomFor(utf8.size()), '\0');
        comesBack = true;
        out.resize(static_cast<size_t>(WriteUtf8AsGbk(out.data(), utf8, comesBack) - out.data()));
        return out;
    };
    // The loop checks the round trip only where the flag says true, so a flag that was always
    // false would pass it unnoticed. This count rules that out.
    size_t comingBack = 0;
    // Every code point up to U+FFFF is tried, then every 97th, which keeps the run short.
    for (uint32_t cp = 1; cp < 0x110000; cp += cp < 0x10000 ? 1 : 97) {
        // Surrogates have no valid UTF-8 form; the table of malformed sequences covers them.
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        // The UTF-8 is built by hand so that the input does not rest on the code under test.
        // U+4E2D, for example, takes the three-byte branch: E0 | 4 is E4, 80 | 38 is B8 and 80 |
        // 2D is AD.
        std::string utf8;
        if (cp < 0x80)
            utf8 = { static_cast<char>(cp) };
        else if (cp < 0x800)
            utf8 = { static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F)) };
        else if (cp < 0x10000)
            utf8 = { static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                static_cast<char>(0x80 | (cp & 0x3F)) };
        else
            utf8 = { static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F)) };
        bool comesBack = false;
        const std::string stored = write(utf8, comesBack);
        ASSERT_EQ(stored, Utf8ToGbk(utf8)) << "U+" << std::hex << cp;
        if (comesBack) {
            ASSERT_EQ(GbkToUtf8(stored), utf8) << "U+" << std::hex << cp;
        }
        comingBack += comesBack ? 1 : 0;
    }
    EXPECT_GT(comingBack, 20000U); // the characters of GBK's two-byte forms
    bool comesBack = true;
    // Two converted characters followed by a long ASCII run cover the change from one to the other
    // within a single piece.
    EXPECT_EQ(write("\xE4\xB8\xAD\xE6\x96\x87 a long run of ASCII after it", comesBack),
        "\xD6\xD0\xCE\xC4 a long run of ASCII after it");
    EXPECT_TRUE(comesBack);
    // A malformed sequence is stored as "?", which can only come back as "?", so the flag must be
    // false even where, as in the second piece, the rest would survive.
    for (const std::string_view broken : { "\xFF", "a\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80" }) {
        comesBack = true;
        EXPECT_EQ(write(broken, comesBack), Utf8ToGbk(broken));
        EXPECT_FALSE(comesBack) << QuotedForMessage(broken);
    }
}

TEST(Utf8Route, TellsValidUtf8)
{
    // Empty text counts as valid.
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("<p>\xE4\xB8\xAD\xF0\x9F\x9A\x80</p>"));
    // D6 announces a two-byte character, but D0 is no continuation byte. Such a mismatch is what
    // lets DetectPageEncoding tell a GBK page without any declaration from a UTF-8 one.
    EXPECT_FALSE(IsUtf8("<p>\xD6\xD0</p>")); // 中 in GBK
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(IsUtf8("a\xE4\xB8"));
}

} // namespace
} // namespace shuhai
