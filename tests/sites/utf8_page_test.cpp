// A UTF-8 page read as it lies gives what its stored text gives: the entries, the check
// that ended the parse and each entry's UTF-8, or the page takes the converted route.
#include <gtest/gtest.h>

#include <random>

#include "scan/encoding.h"
#include "scan/utf8_reading.h"
#include "sites/refresh.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::BuiltInSite;
using testing::G;

// Keeps each entry and the UTF-8 it was given with, or GbkToUtf8 of it when none was.
class Utf8Lines final : public EntrySink {
public:
    BookList entries;
    std::vector<std::string> lines;
    size_t given = 0; // the entries that came with their UTF-8
    bool takesUtf8() const override { return true; }

protected:
    void Take(std::string&& entry) override
    {
        lines.push_back(GbkToUtf8(entry));
        entries.push_back(std::move(entry));
    }
    void TakeWithUtf8(std::string&& entry, std::span<const std::string_view> utf8) override
    {
        ++given;
        lines.emplace_back();
        for (const std::string_view piece : utf8)
            lines.back() += piece;
        entries.push_back(std::move(entry));
    }
};

struct Compared {
    bool readAsItLies = false;
    size_t utf8Given = 0;
};

// Parses `page` of list `index` of `site` both ways and expects the same; says whether the
// page was read as it lies. The public route (ParseBody) must agree in every case.
Compared ExpectSameBothWays(const Site& site, int index, const std::string& page, const std::string& what)
{
    FrameCheck convertedEnd = FrameCheck::None;
    const BookList converted = site.parse(Utf8ToGbk(page), index, &convertedEnd);
    EXPECT_EQ(ParseBody(site, index, page), converted) << what;
    Utf8Lines direct;
    FrameCheck directEnd = FrameCheck::None;
    Compared compared { site.parser(index).ParseUtf8(page, direct, &directEnd), 0 };
    if (!compared.readAsItLies) {
        EXPECT_TRUE(direct.entries.empty()) << what;
        return compared;
    }
    compared.utf8Given = direct.given;
    EXPECT_EQ(direct.entries, converted) << what;
    EXPECT_EQ(directEnd, convertedEnd) << what;
    std::vector<std::string> lines;
    for (const std::string& entry : converted)
        lines.push_back(GbkToUtf8(entry));
    EXPECT_EQ(direct.lines, lines) << what;
    return compared;
}

const std::string kHead
    = "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "<title>快眼看书 本周排行</title>\r\n</head>\r\n<body><table><tr><td>人气</td></tr></table>\r\n"
      "<script>\r\n";

std::string BookSkyRow(std::string_view title, std::string_view author = "耳根")
{
    return "list(1,'" + std::string(title) + "','" + std::string(author) + "','第1章 归来','仙侠',35210);\r\n";
}

std::string DwwxPage(std::string_view rows)
{
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
           "Transitional//EN\">\r\n<html><head><title>多玩文学博客</title>"
           "</head>\r\n<body><table><tbody>\r\n"
        + std::string(rows) + "</tbody></table></body></html>\r\n";
}

std::string DwwxRow(std::string_view title, std::string_view lead = "玄幻", std::string_view beforeLead = "")
{
    return "<tr><td>1</td><td>" + std::string(beforeLead) + "[<a href=/sort/1.html target=_blank>" + std::string(lead)
        + "</a>]</td><td><a href=/b/1/ target=_blank><img src=/c.jpg></a> <a href=/b/1/ target=_blank>"
        + std::string(title) + "</a></td><td><a href=/b/1/2.html target=_blank>第1章</a></td>"
        + "<td class=\"time\">2009-06-12</td></tr>\r\n";
}

// Characters whose stored form ends in a byte of a marker: in the stored text that byte
// and what follows it match the marker where the page has none.
const std::string kEndsInL = GbkToUtf8("\x81\x6C"); // two-byte form ending in "l"
const std::string kEndsInUnderscore = GbkToUtf8("\x81\x5F"); // ending in "_"
const std::string kFourBytes = "한"; // 83 36 84 33, ending in the digit "3"

TEST(Utf8Page, TrickyPagesReadAlikeOrTakeTheConvertedRoute)
{
    const Site& booksky = BuiltInSite("BookSky");
    const Site& dwwx = BuiltInSite("dwwx");
    // 人气 in the stored text across three other characters: the anchor matches there first.
    const std::string hiddenAnchor = GbkToUtf8("\xB0\xC8\xCB\xC6\xF8\x40");
    ASSERT_NE(Utf8ToGbk(hiddenAnchor).find(G("人气")), std::string::npos);
    const struct {
        const char* what;
        const Site& site;
        std::string page;
        bool readAsItLies;
    } cases[] = {
        { "plain rows", booksky, kHead + BookSkyRow("仙逆") + BookSkyRow("求魔"), true },
        { "a character ending in \"l\" before \"ist\"", booksky,
            kHead + BookSkyRow("仙逆") + kEndsInL + "ist(2,'a','b','c','d',1);\r\n" + BookSkyRow("求魔"), false },
        { "the same character elsewhere", booksky, kHead + BookSkyRow("仙" + kEndsInL + "逆"), true },
        { "four-byte characters, the euro sign and a private-use character", booksky,
            kHead + BookSkyRow(kFourBytes + "€", "\xEE\x80\x80🚀"), true },
        { "malformed sequences in the values", booksky,
            kHead + BookSkyRow("\xFF仙\xE4\xB8", "\x80\xC3") + BookSkyRow("\xF0\x9F"), true },
        { "a lone continuation byte right before \"ist\"", booksky, kHead + BookSkyRow("\x80ist(1,'a'"), true },
        { "a row cut after its marker at the page's end", booksky, kHead + BookSkyRow("仙逆") + "list", true },
        { "a row cut inside a value", booksky, kHead + BookSkyRow("仙逆") + "list(2,'求", true },
        { "a row without its popularity's close", booksky, kHead + "list(1,'仙','耳','章','类',35", true },
        { "no anchor", booksky, kHead.substr(0, kHead.find("人气")), false },
        { "the anchor hidden across three characters first", booksky,
            kHead.substr(0, kHead.find("<table>")) + hiddenAnchor + BookSkyRow("早")
                + kHead.substr(kHead.find("<table>")) + BookSkyRow("仙逆"),
            false },
        { "a byte-order mark", booksky, "\xEF\xBB\xBF" + kHead + BookSkyRow("仙逆"), false },
        { "a character across the search's start in the stored text", booksky,
            std::string(99, ' ') + "中" + kHead + BookSkyRow("仙逆"), false },
        { "characters before the search's start", booksky, "<html>中文" + kHead + BookSkyRow("仙逆"), true },
        { "characters at the page's very start", booksky, "中文" + kHead + BookSkyRow("仙逆"), false },
        { "an ASCII page", booksky, std::string(120, ' ') + "list(1,'a','b','c','d',2);", true },
        { "plain table rows", dwwx, DwwxPage(DwwxRow("寸芒") + DwwxRow("星辰变")), true },
        { "a character ending in \"_\" before \"blank\"", dwwx,
            DwwxPage(DwwxRow("寸芒", "玄幻", kEndsInUnderscore + "blank>伪</a>")), false },
        { "four-byte and malformed characters in the cells", dwwx, DwwxPage(DwwxRow(kFourBytes + "\xE4\xB8", "\xFF")),
            true },
        { "the table body's end missing", dwwx, DwwxPage(DwwxRow("寸芒")).substr(0, 400), true },
        { "a page shorter than the search's start", dwwx, "<tbody><tr>中</tbody>", false },
    };
    for (const auto& c : cases) {
        const int index = &c.site == &booksky ? 1 : 0;
        EXPECT_EQ(ExpectSameBothWays(c.site, index, c.page, c.what).readAsItLies, c.readAsItLies) << c.what;
    }
}

TEST(Utf8Page, EntriesOfCharactersThatComeBackBringTheirUtf8)
{
    const Site& booksky = BuiltInSite("BookSky");
    const std::string page = kHead + BookSkyRow("仙逆") + BookSkyRow(kFourBytes) + BookSkyRow("\xFF");
    const Compared compared = ExpectSameBothWays(booksky, 1, page, "three rows");
    ASSERT_TRUE(compared.readAsItLies);
    EXPECT_EQ(compared.utf8Given, 1U); // the other two are converted back from their entries
    const Compared steps = ExpectSameBothWays(BuiltInSite("dwwx"), 0, DwwxPage(DwwxRow("寸芒")), "one row");
    EXPECT_EQ(steps.utf8Given, 1U);
}

TEST(Utf8Page, MarkersThatRuleTheReadingOut)
{
    const std::string popularity = G("人气"); // the markers are views
    const std::string title = G("书名");
    const struct {
        const char* what;
        ParserMarkers markers;
        bool possible;
    } cases[] = {
        { "ASCII markers", { .anchor = popularity, .others = { "<tr>", "list", "_blank>" } }, true },
        { "a marker beyond ASCII", { .anchor = {}, .others = { "<tr>", title } }, false },
        { "a marker holding \"?\"", { .anchor = {}, .others = { "a?b" } }, false },
        { "a one-byte marker that can end a form", { .anchor = {}, .others = { "a" } }, false },
        { "a one-byte marker that cannot", { .anchor = {}, .others = { "'" } }, true },
        { "an anchor that is no text", { .anchor = "\xFF", .others = { "<tr>" } }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Reading::Of(c.markers).has_value(), c.possible) << c.what;
}

// Pages of the two forms made of random pieces: markers, characters whose forms end in
// marker bytes, four-byte and malformed characters, cut anywhere.
TEST(Utf8Page, RandomPagesReadAlike)
{
    const std::vector<std::string> pieces = { "list", "ist", "(", "1", ",'", "'", ",", ");", "<tr>", "</td>", "_blank>",
        "blank>", "</a>", "\">", "<tbody>", "</tbody>", "人气", "仙逆", "第1章", " ", "\r\n", kEndsInL,
        kEndsInUnderscore, kFourBytes, "€", "🚀", "\xFF", "\xE4\xB8", "\x80", "?", GbkToUtf8("\x81\x39") };
    const Site& booksky = BuiltInSite("BookSky");
    const Site& dwwx = BuiltInSite("dwwx");
    std::mt19937 random(20261219);
    size_t readAsItLies = 0;
    constexpr int kPages = 3000;
    for (int n = 0; n < kPages; ++n) {
        const bool steps = n % 2 == 1;
        std::string page = steps ? DwwxPage("") : kHead;
        const size_t insertAt = steps ? page.find("</tbody>") : page.size();
        std::string rows;
        const int count = std::uniform_int_distribution(0, 6)(random);
        for (int r = 0; r < count; ++r) {
            std::string value;
            for (int k = std::uniform_int_distribution(0, 4)(random); k > 0; --k)
                value += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
            rows += steps ? DwwxRow(value) : BookSkyRow(value);
        }
        page.insert(insertAt, rows);
        if (random() % 3 == 0)
            page.resize(std::uniform_int_distribution<size_t>(0, page.size())(random));
        const Compared compared = ExpectSameBothWays(
            steps ? dwwx : booksky, steps ? 0 : 1, page, "page " + std::to_string(n) + ": " + page);
        readAsItLies += compared.readAsItLies ? 1 : 0;
        if (::testing::Test::HasFailure())
            break;
    }
    // Most pages are read as they lie: the comparison is not of the converted route alone.
    EXPECT_GT(readAsItLies, static_cast<size_t>(kPages / 3));
}

} // namespace
} // namespace shuhai
