// The row filter: a substring search a word, without case for ASCII letters. UTF-8 text
// is searched so that a word never matches across the bytes of two characters.
#include "history/filter.h"

#include <algorithm>

namespace shuhai {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

RowFilter::RowFilter(std::string_view utf8Query)
{
    std::string word;
    for (const char c : utf8Query) {
        if (!IsBlank(c)) {
            word += Lower(c);
        } else if (!word.empty()) {
            words_.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words_.push_back(std::move(word));
    // 全角 spaces separate words too.
    std::vector<std::string> split;
    for (const auto& w : words_) {
        size_t begin = 0;
        for (size_t at; (at = w.find("\xE3\x80\x80", begin)) != std::string::npos; begin = at + 3) {
            if (at > begin)
                split.push_back(w.substr(begin, at - begin));
        }
        if (begin < w.size())
            split.push_back(w.substr(begin));
    }
    words_ = std::move(split);
}

bool RowFilter::Matches(std::string_view utf8Row) const
{
    const auto same = [](char a, char b) { return Lower(a) == b; };
    return std::all_of(words_.begin(), words_.end(), [&](const std::string& word) {
        return std::search(utf8Row.begin(), utf8Row.end(), word.begin(), word.end(), same) != utf8Row.end();
    });
}

std::vector<int> MatchingRows(const std::vector<std::string>& utf8Rows, std::string_view utf8Query)
{
    const RowFilter filter(utf8Query);
    std::vector<int> rows;
    for (size_t i = 0; i < utf8Rows.size(); ++i) {
        if (filter.Matches(utf8Rows[i]))
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

} // namespace shuhai
