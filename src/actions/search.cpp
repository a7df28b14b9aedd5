// The six search engines and the keyword encoders.
#include "actions/search.h"

#include <stdexcept>

#include "scan/encoding.h"

namespace shuhai {

// Builds the search address for one of six book-search engines. InitSearchEngines joins each host
// from the HostTable with a fixed row of query pieces and spreads the result over the table's
// parallel columns. BuildSearchUrl strings one row together again in a fixed order: base, mode
// parameter, keyword parameter, keyword. The row's encoding decides whether the GBK keyword is
// converted to UTF-8 and escaped, escaped byte by byte, or appended unchanged.
SearchEngineTable InitSearchEngines(const HostTable& hosts)
{
    struct Row {
        const char* host;
        const char* pathAndQuery;
        const char* title;
        const char* author;
        const char* keyword;
        KeywordEncodingKind encoding;
    };
    // In the last row the mode picks the parameter name itself and the keyword part is just "=",
    // so a title search for "ab" ends in "&key1=ab". The other rows carry the mode and the keyword
    // in separate places: HostXs8 gives "/search.php?t=title&k=%61%62".
    static constexpr Row kRows[kSearchEngineCount] = {
        { "HostBookSky", "/Search.aspx?SearchType=", "ForBookName", "ForAuthorName", "&BookName=", EncodeUtf8 },
        { "HostDwwxSearch", "/search.jsp?", "type_bookname=1", "type_author=1", "&searchstr=", EncodeUtf8 },
        { "HostFeiku", "/book/search.aspx?", "SearchClass=1", "SearchClass=0", "&SearchKey=", EncodeNone },
        { "HostXs8", "/search.php?t=", "title", "author", "&k=", EncodeBytes },
        { "HostJoyo", "/search/search.asp?searchType=1&source=tavinek&searchKind=", "name", "author",
            "&bestSaleNum=3&pageletid=headsearch&searchWord=", EncodeNone },
        { "HostDangdang", "/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&",
            "key1", "key2", "=", EncodeNone },
    };
    SearchEngineTable engines;
    for (int i = 0; i < kSearchEngineCount; ++i) {
        const Row& row = kRows[i];
        engines.SearchBase[i] = "http://" + hosts.Get(row.host) + row.pathAndQuery;
        engines.TitleParam[i] = row.title;
        engines.AuthorParam[i] = row.author;
        engines.KeywordParam[i] = row.keyword;
        engines.KeywordEncoding[i] = row.encoding;
    }
    return engines;
}

std::string BuildSearchUrl(const SearchEngineTable& engines, int row, SearchMode mode, std::string_view keyword)
{
    if (row < 0 || row >= kSearchEngineCount)
        throw std::out_of_range("search engine row " + std::to_string(row) + " is not 0 to 5");
    std::string url = engines.SearchBase[row];
    url += mode == SearchMode::Title ? engines.TitleParam[row] : engines.AuthorParam[row];
    url += engines.KeywordParam[row];
    switch (engines.KeywordEncoding[row]) {
    case EncodeUtf8:
        url += Utf8PercentEncode(keyword);
        break;
    case EncodeBytes:
        url += PercentEncode(keyword);
        break;
    default:
        url += keyword;
        break;
    }
    return url;
}

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Where char is signed, a GBK byte such as 0xD0 would be negative and index before kHex;
        // as unsigned it gives "%D0".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

std::string Utf8PercentEncode(std::string_view gbk)
{
    return PercentEncode(GbkToUtf8(gbk));
}

} // namespace shuhai
