// 快眼看书: rows wherever "list" follows, the cursor test that ends the scan, the
// UTF-8 route and damaged pages.
#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/malformed_pages.h"
#include "support/site_test.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;
using testing::kNone;
using testing::kPad;

// The page as fetched, in UTF-8.
BookList Parse(const std::string& utf8Page)
{
    return ParseBody(BuiltInSite("BookSky"), 0, utf8Page);
}

const std::string kHead = kPad + "<table><tr><td>书名</td><td>人气</td></tr></table>\n<script>\n";
const std::string kRow1 = "list(1,'仙逆','耳根','第八百章','仙侠',35210);\n";
const std::string kRow2 = "list(2,'盘龙','番茄','第二十章','玄幻',998);\n";
const std::string kEntry1 = G("【仙侠】『仙逆』 作者:【耳根】 人气：【35210】最新章节：【第八百章】");
const std::string kEntry2 = G("【玄幻】『盘龙』 作者:【番茄】 人气：【998】最新章节：【第二十章】");

TEST(BookSkyPage, AnchorAndFirstRowChecks)
{
    const struct {
        const char* what;
        std::string page;
    } cases[] = {
        { "no anchor", kPad + "<script>\n" + kRow1 },
        { "anchor only in the first 100 bytes", "人气" + kPad + kRow1 },
        { "no row after the anchor", kRow1 + kPad + "<td>人气</td>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), kNone) << c.what;
}

TEST(BookSkyPage, ScanEndsAtTheFirstValueBeforeTheLastAcceptedOffset)
{
    const struct {
        const char* what;
        std::string page;
        BookList want;
    } cases[] = {
        { "rows beyond any table and script", kHead + kRow1 + "</script></body>\n<p>" + kRow2, { kEntry1, kEntry2 } },
        { "popularity without a closing \");\"", kHead + kRow1 + "list(2,'盘龙','番茄','第二十章','玄幻',998)\n",
            { kEntry1 } },
        { "a title without its closing quote", kHead + kRow1 + "list(2,'盘龙", { kEntry1 } },
        // The first value's open is missing, so its close is sought from the top of the
        // page and found before the first row: no entry at all, and no "没有" either.
        { "first row failing the first test", "<a href='/'>" + kHead + "list(1,\"仙逆\",\"耳根\");\n", {} },
        { "no further row", kHead + kRow1 + "</script>", { kEntry1 } },
        // Values that are not a plain quoted run are read one by one, each from where the
        // one before ended: here the blank hides the author's opening, so the next values
        // shift and the popularity runs on into the next row.
        { "a row whose values are not a plain run", kHead + kRow1 + "list(3,'甲', '乙','丙','丁',5);\n" + kRow2,
            { kEntry1, G("【盘龙】『甲』 作者:【丙】 人气：【'番茄','第二十章','玄幻',998】最新章节：【丁】") } },
        { "a popularity whose close lies before its comma", kHead + kRow1 + "list(3,'甲','乙','丙','丁'", { kEntry1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page), c.want) << c.what;
}

TEST(BookSkyPage, CharacterWithoutGbkFormKeepsItsGb18030Form)
{
    const BookList entries = Parse(kHead + "list(1,'กข🚀','Café','一','二',7);");
    ASSERT_EQ(entries, (BookList { G("【二】『กข🚀』 作者:【Café】 人气：【7】最新章节：【一】") }));
    EXPECT_EQ(GbkToUtf8(entries[0]), "【二】『กข🚀』 作者:【Café】 人气：【7】最新章节：【一】");
}

TEST(BookSkyPage, MalformedUtf8CostsOneQuestionMarkNotTheList)
{
    const struct {
        const char* what;
        std::string bad;
        std::string stored;
    } cases[] = {
        { "an overlong slash", "\xC0\xAF", "??" },
        { "an encoded surrogate", "\xED\xA0\x80", "???" },
        { "a lead byte without its continuation", "\xE4", "?" },
        { "a four-byte character, which is no fault", "\xF0\x9F\x98\x80", G("😀") },
    };
    for (const auto& c : cases) {
        const std::string row2 = "list(2,'盘" + c.bad + "龙','番茄','第二十章','玄幻',998);\n";
        const std::string entry2
            = G("【玄幻】『盘") + c.stored + G("龙』 作者:【番茄】 人气：【998】最新章节：【第二十章】");
        EXPECT_EQ(Parse(kHead + kRow1 + row2), (BookList { kEntry1, entry2 })) << c.what;
    }
}

TEST(BookSkyPage, EndsOnDamagedPages)
{
    const Site& site = BuiltInSite("BookSky");
    testing::ExpectEndsOnDamagedCopies(PageText(site, testing::ReadFixture("BookSky/01-week.html")), "list",
        [&site](std::string_view page) { return site.parse(page, 0); });
}

TEST(BookSkySite, AddressesCarryTheAction)
{
    const Site& site = BuiltInSite("BookSky");
    const HostTable hosts = BuiltIns().DefaultHosts();
    const std::string host = "http://" + hosts.Get("HostBookSky");
    EXPECT_EQ(site.address(0, hosts), host + "/More.aspx?Action=UpdateBook");
    EXPECT_EQ(site.address(1, hosts), host + "/More.aspx?Action=TopWeekViewBook");
    EXPECT_EQ(site.address(2, hosts), host + "/More.aspx?Action=TopViewBook");
}

} // namespace
} // namespace shuhai
