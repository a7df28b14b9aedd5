// Narrowing a shown book list to the entries whose fields hold every typed word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

// The words of a typed query.
class RowFilter {
public:
    // `utf8Query`: words separated by blanks; an empty or blank query keeps every row.
    explicit RowFilter(std::string_view utf8Query);

    bool empty() const { return words_.empty(); }
    // ASCII letters lowered.
    const std::vector<std::string>& words() const { return words_; }

private:
    std::vector<std::string> words_;
};

// What the filter searches in a list: the values of each entry's fields (the text itself
// for an entry that has none), with ASCII letters lowered, taken once a list so that a
// keystroke over a long list costs a pass of a substring search per word. The stored
// bytes are searched, not a UTF-8 copy, and a hit counts only where a character starts.
class FilterText {
public:
    // `fields` are those of `texts`; fields that do not cover them are recovered.
    FilterText(const BookList& texts, const EntryFields& fields);

    size_t entries() const { return ends_.size(); }
    // The entries holding every word of `filter`, each word within one field, in order;
    // every entry for an empty filter.
    std::vector<int> Matching(const RowFilter& filter) const;

private:
    size_t StartOf(size_t entry) const { return entry == 0 ? 0 : ends_[entry - 1]; }
    // Where `word` first occurs in entry `entry` at or after `from`, on a character, or npos.
    size_t FindIn(size_t entry, std::string_view word, size_t from) const;

    // Each entry's values, a TAB after each; a word, holding no blank, never spans two.
    std::string text_;
    std::vector<size_t> ends_; // where each entry's values end in text_
};

// The indexes of the entries that match, in order.
std::vector<int> MatchingRows(const BookList& texts, const EntryFields& fields, std::string_view utf8Query);

} // namespace shuhai
