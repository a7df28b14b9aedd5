// The table conversions and MemoText against their forms by glibc iconv and by one
// character at a time: every byte pair, every code point, and random texts built from
// the pieces where conversions go wrong (cut characters, broken leads, ASCII runs next
// to multi-byte characters, pieces longer than the converter's buffer).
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

TEST(GbkTables, EveryByteAndBytePairConvertsAsIconvDoes)
{
    for (int lead = 0; lead < 0x100; ++lead) {
        const std::string one(1, static_cast<char>(lead));
        ASSERT_EQ(GbkToUtf8(one), reference::GbkToUtf8(one)) << Hex(one);
        ASSERT_EQ(GbkToUtf8("a" + one + "z"), reference::GbkToUtf8("a" + one + "z")) << Hex(one);
        for (int trail = 0; trail < 0x100; ++trail) {
            const std::string pair = one + static_cast<char>(trail);
            ASSERT_EQ(GbkToUtf8(pair), reference::GbkToUtf8(pair)) << Hex(pair);
            ASSERT_EQ(GbkToUtf8(pair + "\xCA"), reference::GbkToUtf8(pair + "\xCA")) << Hex(pair);
        }
    }
}

TEST(GbkTables, RandomGbkTextsConvertAsIconvDoes)
{
    const std::vector<std::string> pieces = { "a", "<td>", "\r\n", std::string(1, '\0'), "\x7F", "\x80", "\x81", "\xA1",
        "\xCA", "\xE9", "\xFE", "\xFF", "\x40", "\xCA\xE9", "\xA1\xBE", std::string(15, 'x'), std::string(17, 'y') };
    for (const std::string& text : RandomTexts(pieces, 5000)) {
        const std::string want = reference::GbkToUtf8(text);
        ASSERT_EQ(GbkToUtf8(text), want) << Hex(text);
        std::string appended = "kept";
        AppendGbkAsUtf8(appended, text);
        ASSERT_EQ(appended, "kept" + want) << Hex(text);
        // In place, with exactly the room it asks for: nothing is written beyond it.
        std::string room(Utf8RoomFor(text.size()) + 1, '#');
        char* end = WriteGbkAsUtf8(room.data(), text);
        ASSERT_EQ(std::string(room.data(), end), want) << Hex(text);
        ASSERT_EQ(room.back(), '#') << Hex(text);
    }
}

TEST(GbkTables, EveryCodePointConvertsAsIconvDoes)
{
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        std::string utf8;
        reference::AppendUtf8(utf8, cp); // surrogates too: both forms refuse them
        const std::string text = "<" + utf8 + ">";
        ASSERT_EQ(Utf8ToGbk(text), reference::Utf8ToGbk(text, false)) << Hex(text);
        ASSERT_EQ(StrictUtf8PageToGbk(text), reference::Utf8ToGbk(text, true)) << Hex(text);
    }
}

TEST(GbkTables, RandomUtf8TextsConvertAsOneCharacterAtATime)
{
    const std::vector<std::string> pieces = { "a", "<p>", "\n", std::string(1, '\0'), "\xC2", "\xDF", "\xC0", "\xC1",
        "\xE0", "\xED", "\xEF", "\xF0", "\xF4", "\xF5", "\xFF", "\x80", "\xBF", "\xA0", "\x9F", "\xE4\xB9\xA6",
        "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", std::string(15, 'x'), std::string(17, 'y') };
    for (const std::string& text : RandomTexts(pieces, 5000)) {
        ASSERT_EQ(Utf8ToGbk(text), reference::Utf8ToGbk(text, false)) << Hex(text);
        ASSERT_EQ(StrictUtf8PageToGbk(text), reference::Utf8ToGbk(text, true)) << Hex(text);
    }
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
