// The scanning primitives, on the cases where byte-exact behaviour matters.
#include <gtest/gtest.h>

#include "scan/scan.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

struct FindCase {
    std::string_view text;
    std::string_view marker;
    Offset start;
    Offset want;
};

TEST(FindMarker, FindsTheFirstWholeMatchAtOrAfterStart)
{
    const FindCase cases[] = {
        { "ab<tr>c<tr>", "<tr>", 0, 2 }, // an 11-byte text with rows at 2 and 7
        { "ab<tr>c<tr>", "<tr>", 3, 7 }, { "ab<tr>c<tr>", "<tr>", 8, -1 },
        { "ab<tr>c<tr>", "<tr>", -1, 2 }, // below 0 behaves as 0
        { "ab<tr>c<tr>", "<tr>", -50, 2 }, { "ab<tr>c<tr>", "<tr>", 11, -1 }, // at the end
        { "ab<tr>c<tr>", "<tr>", 99, -1 }, { "abc<t", "<tr>", 0, -1 }, // a match may not run past the end
        { "abc<tr", "<tr>", 0, -1 }, { "abc", "", 0, -1 }, // an empty marker matches nowhere
        { "", "<", 0, -1 }, { "<tr>", "<tr>", 0, 0 },
        { "aaab", "aab", 0, 1 }, // a failed partial match does not skip a real one
        { std::string_view("a\0<b", 4), "<b", 0, 2 }, // NUL is an ordinary byte
        { "<TR><tr>", "<tr>", 0, 4 }, // case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindMarker(c.marker, c.text, c.start), c.want)
            << "marker \"" << c.marker << "\" in \"" << c.text << "\" from " << c.start;
}

TEST(FindMarker, MatchesInsideATwoByteCharacter)
{
    // 乗 is GBK 81 5D: its trail byte is "]", found before the "]" that closes the field.
    const std::string text = "[" + std::string("\x81\x5D") + "]";
    EXPECT_EQ(FindMarker("]", text, 0), 2);
}

struct TakeCase {
    std::string_view text;
    std::string_view open;
    std::string_view close;
    Offset cursor;
    std::string_view field;
    Offset cursorAfter;
};

TEST(TakeBetween, CutsTheFieldAndLeavesTheCursorOnTheClosingMarker)
{
    const TakeCase cases[] = {
        { "xx<td>y</td>", "<td>", "</td>", 0, "y", 7 }, { "<td></td>", "<td>", "</td>", 0, "", 4 }, // empty field
        { "<td>abc", "<td>", "</td>", 0, "", -1 }, // closing marker missing
        { "abcdef</td>", "<td>", "</td>", 0, "def", 6 }, // opening missing: field starts at 4 - 1
        { "ab</td>", "<td>", "</td>", 0, "", -1 }, // opening missing, the only close lies before 3
        { "<td>a</td><td>b</td>", "<td>", "</td>", 5, "b", 15 },
        { "x<td>a</td>", "<td>", "</td>", -1, "a", 6 }, // cursor -1 searches from the start
    };
    for (const auto& c : cases) {
        Offset cursor = c.cursor;
        EXPECT_EQ(TakeBetween(c.text, c.open, c.close, cursor), c.field) << c.text;
        EXPECT_EQ(cursor, c.cursorAfter) << c.text;
    }
}

TEST(TakeBetween, SameOpenAndCloseReusesTheClosingQuote)
{
    const std::string_view text = "f('a','b')";
    Offset cursor = 0;
    EXPECT_EQ(TakeBetween(text, "'", "'", cursor), "a");
    EXPECT_EQ(cursor, 4);
    // The closing quote of "a" opens the next field.
    EXPECT_EQ(TakeBetween(text, "'", "'", cursor), ",");
    EXPECT_EQ(cursor, 6);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceSearchingFromTheStartAgain)
{
    std::string text = "a&nbsp;&nbsp;b";
    ReplaceAll(text, "&nbsp;", " ");
    EXPECT_EQ(text, "a  b");

    // A replacement that completes an earlier occurrence is replaced as well.
    std::string joined = "&nb&nbsp;sp;x";
    ReplaceAll(joined, "&nbsp;", "");
    EXPECT_EQ(joined, "x");

    std::string untouched = "abc";
    ReplaceAll(untouched, "", "z");
    EXPECT_EQ(untouched, "abc");
}

TEST(StripBlanks, DeletesEveryByteOf32OrBelowAndKeepsGbkIntact)
{
    std::string blanks = " \t\r\n  ";
    StripBlanks(blanks);
    EXPECT_EQ(blanks, "");

    std::string text = G(" 书 海\t观\r\n潮 ") + std::string("\0x", 2) + G("　"); // ideographic space stays
    StripBlanks(text);
    EXPECT_EQ(text, G("书海观潮x　"));

    std::string entity = "a&nbsp;b c";
    StripBlanks(entity);
    EXPECT_EQ(entity, "a&nbsp;bc");
}

} // namespace
} // namespace shuhai
