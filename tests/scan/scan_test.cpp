// The scanning primitives, on the cases where byte-exact behaviour matters.
#include <vector>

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
        { "ab<tr>c<tr>", "<tr>", 3, 7 },
        { "ab<tr>c<tr>", "<tr>", 8, -1 },
        { "ab<tr>c<tr>", "<tr>", -1, 2 }, // below 0 behaves as 0
        { "ab<tr>c<tr>", "<tr>", -50, 2 },
        { "ab<tr>c<tr>", "<tr>", 11, -1 }, // at the end
        { "ab<tr>c<tr>", "<tr>", 99, -1 },
        { "abc<t", "<tr>", 0, -1 }, // a match may not run past the end
        { "abc<tr", "<tr>", 0, -1 },
        { "abc", "", 0, -1 }, // an empty marker matches nowhere
        { "", "<", 0, -1 },
        { "<tr>", "<tr>", 0, 0 },
        { "aaab", "aab", 0, 1 }, // a failed partial match does not skip a real one
        { std::string_view("a\0<b", 4), "<b", 0, 2 }, // NUL is an ordinary byte
        { "<TR><tr>", "<tr>", 0, 4 }, // case-sensitive
        // Markers longer than a word are compared a word at a time, then byte by byte: a
        // difference in the first word, in the tail, and a match after both.
        { "<span class=X><span class='n'>", "<span class='n'>", 0, 14 },
        { "<span class='m'><span class='n'>", "<span class='n'>", 0, 16 },
        { "<span class='n'", "<span class='n'>", 0, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindMarker(c.marker, c.text, c.start), c.want)
            << "marker \"" << c.marker << "\" in \"" << c.text << "\" from " << c.start;
}

TEST(FindMarker, AgreesWithAPlainSearchForEveryLengthAndPlace)
{
    // Each marker lies at every place across and after the first 16-byte loads, behind a
    // decoy whose first and last bytes match but one byte between differs, near the end
    // of the text and cut short by it.
    for (size_t n = 2; n <= 33; ++n) {
        std::string marker(n, 'm');
        for (size_t i = 0; i < n; ++i)
            marker[i] = static_cast<char>('a' + i % 26);
        for (size_t differs = 1; differs + 1 < n || differs == 1; ++differs) {
            std::string decoy = marker;
            if (n > 2)
                decoy[differs] = '#';
            for (size_t at = 0; at < 40; ++at) {
                for (const size_t cut : { size_t { 0 }, size_t { 1 } }) {
                    std::string text = std::string(at, '.') + decoy + "." + marker + std::string(at % 3, '.');
                    text.resize(text.size() - cut * (at % 3 + 1));
                    const size_t plain = std::string_view(text).find(marker, at % 5);
                    const Offset want = plain == std::string_view::npos ? kNotFound : static_cast<Offset>(plain);
                    ASSERT_EQ(FindMarker(marker, text, static_cast<Offset>(at % 5)), want)
                        << "length " << n << ", byte " << differs << " differs, at " << at << ", cut " << cut;
                }
            }
            if (n <= 2)
                break;
        }
    }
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

TEST(TakeBetween, OneByteMarkersAgreeWithAPlainSearchAcrossLoads)
{
    // The opening ">" near and far (past the first loads), the field short and long, its
    // "<" in the opening byte's load or a later one, missing, or cut off with the text; a
    // "<" before the ">" must not close the field.
    const auto plain = [](std::string_view text, Offset& cursor) {
        const size_t o = text.find('>', static_cast<size_t>(std::max(cursor, Offset { 0 })));
        const size_t s = o == std::string_view::npos ? 0 : o + 1;
        const size_t c = text.find('<', s);
        cursor = c == std::string_view::npos ? kNotFound : static_cast<Offset>(c);
        return cursor == kNotFound || s >= c ? std::string_view {} : text.substr(s, c - s);
    };
    for (size_t at = 0; at < 90; ++at) {
        for (size_t length = 0; length < 20; ++length) {
            for (const bool closed : { true, false }) {
                const std::string text
                    = "<" + std::string(at, '.') + ">" + std::string(length, 'f') + (closed ? "<.." : "");
                for (const Offset start : { Offset { -1 }, Offset { 1 } }) {
                    Offset want = start;
                    Offset got = start;
                    const std::string_view wanted = plain(text, want);
                    ASSERT_EQ(TakeBetweenView(text, ">", "<", got), wanted)
                        << "at " << at << ", length " << length << ", closed " << closed << ", from " << start;
                    ASSERT_EQ(got, want) << "at " << at << ", length " << length << ", closed " << closed;
                }
            }
        }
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

TEST(FindQuotedRun, ReadsAPlainRunOfQuotedArgumentsOrRefusesIt)
{
    const struct {
        const char* what;
        std::string_view text;
        std::vector<std::string_view> want; // empty: not a plain run of three
    } cases[] = {
        { "a plain run", "f(1,'a','','ccc',9)", { "a", "", "ccc" } },
        { "a longer run read as its first three", "f('a','b','c','d')", { "a", "b", "c" } },
        { "a quote inside an argument", "f('a','b'b','c')", {} },
        { "a blank after the comma", "f('a', 'b','c')", {} },
        { "two commas", "f('a',,'b','c')", {} },
        { "the text ends first", "f('a','b','c", {} },
    };
    for (const auto& c : cases) {
        const size_t open = c.text.find('\'');
        size_t quotes[6];
        const bool plain = FindQuotedRun(c.text, open, quotes);
        EXPECT_EQ(plain, !c.want.empty()) << c.what;
        for (size_t k = 0; plain && k < c.want.size(); ++k)
            EXPECT_EQ(QuotedArgument(c.text, quotes, k), c.want[k]) << c.what;
    }
    size_t quotes[2];
    EXPECT_FALSE(FindQuotedRun("f(x'a')", 2, quotes)) << "the run must open at its first quote";
}

TEST(FindEach, FindsEveryByteAcrossLoadsAndStopsWhenFull)
{
    // Quotes on both sides of a 16-byte load and in the tail after the last whole load.
    const std::string text = "'" + std::string(14, 'x') + "''" + std::string(20, 'y') + "'z'";
    size_t found[8];
    ASSERT_EQ(FindEach('\'', text, 0, found), 5u);
    EXPECT_EQ(std::vector<size_t>(found, found + 5), (std::vector<size_t> { 0, 15, 16, 37, 39 }));
    size_t two[2];
    ASSERT_EQ(FindEach('\'', text, 1, two), 2u);
    EXPECT_EQ(two[0], 15u);
    EXPECT_EQ(two[1], 16u);
    EXPECT_EQ(FindEach('\'', text, text.size(), found), 0u);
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
