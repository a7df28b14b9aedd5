// The table conversions and MemoText against their forms by glibc iconv and by one
// character at a time: every byte, byte pair and four-byte sequence, every code point,
// and random texts built from the pieces where conversions go wrong (cut characters,
// broken leads, ASCII runs next to multi-byte characters, pieces longer than the
// converter's buffer).
#include <random>

#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "scan/files.h"
#include "support/iconv_reference.h"

namespace shuhai {
namespace {

std::string Hex(std::string_view s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// Texts of random pieces, from short to longer than one conversion buffer.
std::vector<std::string> RandomTexts(const std::vector<std::string>& pieces, int count)
{
    std::mt19937 random(12);
    std::vector<std::string> texts;
    for (int n = 0; n < count; ++n) {
        const size_t length = n % 50 == 0 ? 3000 + random() % 6000 : random() % 40;
        std::string text;
        while (text.size() < length)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    return texts;
}

// Every four-byte sequence of the BMP's leads and beyond them, and of the supplementary
// leads every seventh with the ends of the range.
std::vector<std::string> FourByteSequences()
{
    std::vector<std::string> sequences;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int second = 0x30; second <= 0x39; ++second)
            for (int third = 0x81; third <= 0xFE; ++third)
                for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
                    const bool bmp = lead <= 0x85;
                    const bool edge = lead == 0x90 || lead == 0xE3 || lead == 0xE4;
                    if (bmp || edge || (third * 10 + fourth) % 7 == 0)
                        sequences.push_back({ static_cast<char>(lead), static_cast<char>(second),
                            static_cast<char>(third), static_cast<char>(fourth) });
                }
    return sequences;
}

// A GB18030 page read as the stored text is, each broken byte "?": the route's reference.
std::string Gb18030Reference(std::string_view page)
{
    return reference::Utf8ToStored(reference::StoredToUtf8(page, "?"));
}

TEST(StoredText, EveryByteAndBytePairReadsAsIconvDoes)
{
    for (int lead = 0; lead < 0x100; ++lead) {
        const std::string one(1, static_cast<char>(lead));
        ASSERT_EQ(GbkToUtf8(one), reference::StoredToUtf8(one)) << Hex(one);
        ASSERT_EQ(GbkToUtf8("a" + one + "z"), reference::StoredToUtf8("a" + one + "z")) << Hex(one);
        for (int trail = 0; trail < 0x100; ++trail) {
            const std::string pair = one + static_cast<char>(trail);
            ASSERT_EQ(GbkToUtf8(pair), reference::StoredToUtf8(pair)) << Hex(pair);
            ASSERT_EQ(GbkToUtf8(pair + "\xCA"), reference::StoredToUtf8(pair + "\xCA")) << Hex(pair);
            ASSERT_EQ(Gb18030ToGbk(pair), Gb18030Reference(pair)) << Hex(pair);
        }
    }
}

TEST(StoredText, FourByteSequencesReadAsIconvDoes)
{
    for (const std::string& four : FourByteSequences()) {
        ASSERT_EQ(GbkToUtf8(four), reference::StoredToUtf8(four)) << Hex(four);
        ASSERT_EQ(Gb18030ToGbk(four), Gb18030Reference(four)) << Hex(four);
    }
}

TEST(StoredText, RandomTextsReadAsIconvDoes)
{
    const std::vector<std::string> pieces
        = { "a", "<td>", "\r\n", std::string(1, '\0'), "\x7F", "\x80", "\x81", "\xA1", "\xCA", "\xE9", "\xFE", "\xFF",
              "\x40", "\x30", "\x39", "\xCA\xE9", "\xA1\xBE", "\xA8\xBC", "\xFE\x51", "\x81\x30", "\x81\x30\x81\x30",
              "\x95\x32\x82\x36", "\x84\x31\xA4\x39", "\xE3\x32\x9A\x35", std::string(15, 'x'), std::string(17, 'y') };
    for (const std::string& text : RandomTexts(pieces, 5000)) {
        const std::string want = reference::StoredToUtf8(text);
        ASSERT_EQ(GbkToUtf8(text), want) << Hex(text);
        std::string appended = "kept";
        AppendGbkAsUtf8(appended, text);
        ASSERT_EQ(appended, "kept" + want) << Hex(text);
        // In place, with exactly the room it asks for: nothing is written beyond it.
        std::string room(Utf8RoomFor(text.size()) + 1, '#');
        char* end = WriteGbkAsUtf8(room.data(), text);
        ASSERT_EQ(std::string(room.data(), end), want) << Hex(text);
        ASSERT_EQ(room.back(), '#') << Hex(text);
        ASSERT_EQ(Gb18030ToGbk(text), Gb18030Reference(text)) << Hex(text);
    }
}

TEST(StoredText, EveryCodePointIsWrittenAsIconvDoesAndReadsBack)
{
    for (char32_t cp = 0; cp < 0x110000; cp += cp < 0x10000 ? 1 : 11) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string utf8;
        reference::AppendUtf8(utf8, cp);
        const std::string form = reference::StoredFormOf(cp);
        ASSERT_EQ(Utf8ToGbk("<" + utf8 + ">"), "<" + form + ">") << Hex(utf8);
        if (form != "?") {
            ASSERT_EQ(GbkToUtf8(form), utf8) << Hex(utf8);
        }
    }
    // The supplementary characters with two-byte forms, which the step above may miss.
    for (const char* utf8 : { "\xF0\xA0\x82\x87", "\xF0\xA0\x82\x89", "\xF0\xA0\x83\x8C", "\xF0\xA1\x97\x97",
             "\xF0\xA2\xA6\x8F", "\xF0\xA4\x87\xBE" })
        ASSERT_EQ(GbkToUtf8(Utf8ToGbk(utf8)), utf8) << Hex(utf8);
}

TEST(StoredText, RandomUtf8TextsConvertAsTheRuleSays)
{
    const std::vector<std::string> pieces = { "a", "<p>", "\n", std::string(1, '\0'), "\xC2", "\xDF", "\xC0", "\xC1",
        "\xE0", "\xED", "\xEF", "\xF0", "\xF4", "\xF5", "\xFF", "\x80", "\x8F", "\x90", "\xBF", "\xA0", "\x9F",
        "\xE4\xB9\xA6", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\xF0\xA0\x80\x80",
        "\xED\x95\x9C", std::string(15, 'x'), std::string(17, 'y') };
    for (const std::string& text : RandomTexts(pieces, 5000)) {
        const std::string want = reference::Utf8ToStored(text);
        ASSERT_EQ(Utf8ToGbk(text), want) << Hex(text);
        ASSERT_EQ(IsUtf8(text), want.find('?') == std::string::npos) << Hex(text);
        std::string page = text;
        std::string held;
        ASSERT_EQ(Utf8ToGbkInPlace(page, held), want) << Hex(text);
    }
}

TEST(StoredText, InPlaceConversionMovesBesideThePageWhereAFormWouldOvertakeIt)
{
    // 한 (three bytes) takes four: at the start nothing has been saved yet, after 书 (three
    // bytes, two stored) one byte has.
    const struct {
        std::string utf8;
        bool inPlace;
    } cases[] = {
        { "\xED\x95\x9C<p>", false }, { "\xE4\xB9\xA6\xED\x95\x9C<p>", true },
        { "\xE4\xB9\xA6\xED\x95\x9C\xED\x95\x9C<p>", false },
        { std::string(40, 'a') + "\xE4\xB9\xA6" + std::string(20, 'b') + "\xC2\x80", false },
        { std::string(20, '\xE4'), true }, // malformed bytes, one "?" each
    };
    for (const auto& c : cases) {
        std::string page = c.utf8;
        std::string held;
        const std::string_view text = Utf8ToGbkInPlace(page, held);
        EXPECT_EQ(text, Utf8ToGbk(c.utf8)) << Hex(c.utf8);
        EXPECT_EQ(text.data() == page.data(), c.inPlace) << Hex(c.utf8);
    }
}

TEST(Big5, EveryByteAndBytePairConvertsAsIconvDoes)
{
    for (int lead = 0; lead < 0x100; ++lead) {
        const std::string one(1, static_cast<char>(lead));
        ASSERT_EQ(Big5ToGbk("a" + one + "z"), reference::Big5ToStored("a" + one + "z")) << Hex(one);
        for (int trail = 0; trail < 0x100; ++trail) {
            const std::string pair = one + static_cast<char>(trail);
            ASSERT_EQ(Big5ToGbk(pair), reference::Big5ToStored(pair)) << Hex(pair);
        }
    }
}

TEST(Big5, RandomTextsConvertAsIconvDoes)
{
    const std::vector<std::string> pieces
        = { "a", "<td>", "\r\n", "\x80", "\x81", "\xA1", "\xA4", "\xFE", "\xFF", "\x40", "\x7E", "\xA4\x40", "\xAE\xD1",
              "\x88\x62", "\x88\x62\x88\x64", "\x87\x40", "\xC6\xA1", std::string(15, 'x'), std::string(17, 'y') };
    for (const std::string& text : RandomTexts(pieces, 3000))
        ASSERT_EQ(Big5ToGbk(text), reference::Big5ToStored(text)) << Hex(text);
}

TEST(MemoText, RandomTextsKeepTheirFormByteForByte)
{
    const std::vector<std::string> pieces = { "a", "\r", "\n", "\r\n", "\n\r", std::string(1, '\0'), "\xCA\xE9",
        std::string(7, 'x'), std::string(16, 'y'), std::string(33, 'z') };
    for (const std::string& text : RandomTexts(pieces, 5000)) {
        const std::string want = reference::MemoText(text);
        ASSERT_EQ(MemoText(text), want) << Hex(text);
        // A text that is a part of the bytes as they are is viewed there, not copied.
        std::string held;
        const std::string_view view = MemoTextView(text, held);
        ASSERT_EQ(view, want) << Hex(text);
        if (text.compare(0, want.size(), want) == 0) {
            ASSERT_EQ(view.data(), text.data()) << Hex(text);
        }
    }
}

} // namespace
} // namespace shuhai
