// The search channel: six book-search engines, each with its address form and its
// way of putting the keyword into the address.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "scan/hosts.h"

namespace shuhai {

inline constexpr int kSearchEngineCount = 6;

// How an engine takes the keyword: the GBK bytes as typed, UTF-8 percent-encoded, or
// every GBK byte percent-encoded.
enum KeywordEncodingKind : int { EncodeNone = 0, EncodeUtf8 = 1, EncodeBytes = 2 };

// Whether the keyword is a title or an author.
enum class SearchMode { Title, Author };

// One row per engine, row i for the search page's check box i + 1, held as five
// parallel columns.
struct SearchEngineTable {
    std::array<std::string, kSearchEngineCount> SearchBase {}; // "http://" + host + path + query start
    std::array<std::string, kSearchEngineCount> TitleParam {}; // appended for a title search
    std::array<std::string, kSearchEngineCount> AuthorParam {}; // appended for an author search
    std::array<std::string, kSearchEngineCount> KeywordParam {}; // right before the keyword
    std::array<int, kSearchEngineCount> KeywordEncoding {}; // a KeywordEncodingKind
};

// The table of the six engines on the given hosts; filled once at start-up.
SearchEngineTable InitSearchEngines(const HostTable& hosts);

// The search address of engine `row` (0 to 5; std::out_of_range otherwise) for the
// keyword's GBK bytes, taken whole, nothing trimmed.
std::string BuildSearchUrl(const SearchEngineTable& engines, int row, SearchMode mode, std::string_view keyword);

// "%" and two upper-case hex digits for every byte, none exempt.
std::string PercentEncode(std::string_view bytes);

// The GBK text in UTF-8, percent-encoded; bytes that are not valid GBK become U+FFFD.
std::string Utf8PercentEncode(std::string_view gbk);

} // namespace shuhai
