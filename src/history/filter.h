// Narrowing a shown book list to the rows that hold every typed word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shuhai {

class RowFilter {
public:
    // `utf8Query`: words separated by blanks; an empty or blank query keeps every row.
    explicit RowFilter(std::string_view utf8Query);

    bool empty() const { return words_.empty(); }
    // True when the row's UTF-8 text holds every word; ASCII letters match in any case.
    bool Matches(std::string_view utf8Row) const;

private:
    std::vector<std::string> words_; // ASCII letters lowered
};

// The indexes of the rows that match, in order.
std::vector<int> MatchingRows(const std::vector<std::string>& utf8Rows, std::string_view utf8Query);

} // namespace shuhai
