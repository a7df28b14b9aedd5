// The search channel's addresses for every engine, both modes and the keywords that matter.
#include <gtest/gtest.h>

#include "actions/search.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;

// Checks search addresses by joining two tables: the fixed part of each engine's address, by row
// and mode, and the forms a keyword takes in the different encodings. TestHosts supplies short
// host names, InitSearchEngines builds the engine table from them, and BuildSearchUrl has to
// return prefix plus keyword for each combination. The last tests check the two encoders by
// themselves. The order of the rows is shared by the prefixes, the keyword forms and the engine
// table, so a change to it has to be made in all of them.
HostTable TestHosts()
{
    HostTable hosts = BuiltIns().DefaultHosts();
    // One host carries a port, which has to come out in the address right after the host name.
    hosts.Override("HostBookSky=sky.test\nHostDwwxSearch=dw.test\nHostFeiku=fk.test\n"
                   "HostXs8=xs8.test\nHostJoyo=joyo.test\nHostDangdang=dd.test:81\n",
        "test");
    return hosts;
}

// Each row's address up to the keyword, for a title and for an author search.
struct RowPrefix {
    std::string title;
    std::string author;
};

// In the last row the mode changes the name of the final parameter, "key1=" for a title and
// "key2=" for an author, while the empty "key1=" earlier in the query stays in both.
const RowPrefix kPrefixes[kSearchEngineCount] = {
    { "http://sky.test/Search.aspx?SearchType=ForBookName&BookName=",
        "http://sky.test/Search.aspx?SearchType=ForAuthorName&BookName=" },
    { "http://dw.test/search.jsp?type_bookname=1&searchstr=", "http://dw.test/search.jsp?type_author=1&searchstr=" },
    { "http://fk.test/book/search.aspx?SearchClass=1&SearchKey=",
        "http://fk.test/book/search.aspx?SearchClass=0&SearchKey=" },
    { "http://xs8.test/search.php?t=title&k=", "http://xs8.test/search.php?t=author&k=" },
    { "http://joyo.test/search/search.asp?searchType=1&source=tavinek&searchKind=name&bestSaleNum=3&pageletid="
      "headsearch&searchWord=",
        "http://joyo.test/search/search.asp?searchType=1&source=tavinek&searchKind=author&bestSaleNum=3&pageletid="
        "headsearch&searchWord=" },
    { "http://dd.test:81/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&"
      "key1=",
        "http://dd.test:81/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&"
        "key2=" },
};

// A keyword and how each kind of engine writes it into the address.
struct KeywordCase {
    std::string keyword; // GBK
    std::string utf8; // rows 0 and 1
    std::string bytes; // row 3
    std::string asTyped; // rows 2, 4 and 5
};

TEST(BuildSearchUrl, EveryRowInBothModes)
{
    const KeywordCase keywords[] = {
        { G("书"), "%E4%B9%A6", "%CA%E9", "\xCA\xE9" },
        { "abc", "%61%62%63", "%61%62%63", "abc" },
        { "", "", "", "" },
        { G("书 a&b"), "%E4%B9%A6%20%61%26%62", "%CA%E9%20%61%26%62", "\xCA\xE9 a&b" },
    };
    const SearchEngineTable engines = InitSearchEngines(TestHosts());
    for (const auto& k : keywords) {
        // Spreads the three encodings over the six rows. For 书 rows 0 and 1 expect UTF-8 as
        // %E4%B9%A6, row 3 the GBK bytes as %CA%E9, and rows 2, 4 and 5 the two raw bytes.
        const std::string inRow[kSearchEngineCount] = { k.utf8, k.utf8, k.asTyped, k.bytes, k.asTyped, k.asTyped };
        for (int row = 0; row < kSearchEngineCount; ++row) {
            EXPECT_EQ(BuildSearchUrl(engines, row, SearchMode::Title, k.keyword), kPrefixes[row].title + inRow[row])
                << "row " << row << " keyword " << k.asTyped;
            EXPECT_EQ(BuildSearchUrl(engines, row, SearchMode::Author, k.keyword), kPrefixes[row].author + inRow[row])
                << "row " << row << " keyword " << k.asTyped;
        }
    }
}

TEST(BuildSearchUrl, KeywordIsTakenWholeAndUnknownEncodingLeavesItAsTyped)
{
    SearchEngineTable engines = InitSearchEngines(TestHosts());
    EXPECT_EQ(BuildSearchUrl(engines, 2, SearchMode::Title, " x \r\n"), kPrefixes[2].title + " x \r\n");
    // 7 is no known encoding. Row 3 would normally give %CA%E9 for this keyword; now the raw bytes
    // are expected and no exception.
    engines.KeywordEncoding[3] = 7;
    EXPECT_EQ(BuildSearchUrl(engines, 3, SearchMode::Title, G("书")), kPrefixes[3].title + "\xCA\xE9");
}

TEST(BuildSearchUrl, RowOutsideTheTableThrows)
{
    const SearchEngineTable engines = InitSearchEngines(TestHosts());
    // Valid rows are 0 to 5, so -1 and 6 are the nearest values on either side.
    EXPECT_THROW(BuildSearchUrl(engines, -1, SearchMode::Title, "a"), std::out_of_range);
    EXPECT_THROW(BuildSearchUrl(engines, 6, SearchMode::Title, "a"), std::out_of_range);
}

TEST(PercentEncode, EveryByteTwoUpperCaseHexDigits)
{
    EXPECT_EQ(PercentEncode(""), "");
    EXPECT_EQ(PercentEncode("\x09"), "%09");
    EXPECT_EQ(PercentEncode("\xCA"), "%CA");
    // Unlike BrowserUrl, this encoder also converts letters, digits and the marks "-._~", so no
    // byte of a keyword can act as a separator in the query.
    EXPECT_EQ(PercentEncode("-._~Az09"), "%2D%2E%5F%7E%41%7A%30%39");
    EXPECT_EQ(PercentEncode(std::string("\x00\xFF", 2)), "%00%FF");
}

TEST(Utf8PercentEncode, ConvertsGbkFirstAndReplacesInvalidBytes)
{
    EXPECT_EQ(Utf8PercentEncode(G("书海")), "%E4%B9%A6%E6%B5%B7");
    EXPECT_EQ(Utf8PercentEncode("a b"), "%61%20%62");
    // A lead byte with nothing after it is not GBK: U+FFFD (EF BF BD).
    EXPECT_EQ(Utf8PercentEncode("a\xCA"), "%61%EF%BF%BD");
}

} // namespace
} // namespace shuhai
