// The row filter: a substring search a word in the entries' fields, without case for ASCII
// letters, that never matches across the bytes of two characters.
#include "history/filter.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "scan/encoding.h"

namespace shuhai {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr char kValueEnd = '\t';

// The length of the stored character at `at`: one byte, a GB18030 four-byte form, or a
// double-byte one. A lead byte without its second byte (a value cut short, before the
// TAB that ends it) counts as one.
size_t CharLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x81 || at + 1 >= text.size())
        return 1;
    const char next = text[at + 1];
    if (next >= '0' && next <= '9')
        return std::min<size_t>(4, text.size() - at);
    return static_cast<unsigned char>(next) >= 0x40 ? 2 : 1;
}

// `gbk` with its one-byte letters lowered; the bytes of other characters stay.
void AppendLowered(std::string& out, std::string_view gbk)
{
    const size_t start = out.size();
    out.append(gbk);
    char* const copy = out.data() + start;
    for (size_t at = 0; at < gbk.size();) {
        const size_t n = CharLength(gbk, at);
        if (n == 1)
            copy[at] = Lower(gbk[at]);
        at += n;
    }
}

// Where `word` first occurs in `text` at or after `from`, or npos.
size_t FindBytes(std::string_view text, std::string_view word, size_t from)
{
    if (from > text.size())
        return std::string_view::npos;
    const void* at = memmem(text.data() + from, text.size() - from, word.data(), word.size());
    return at == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(at) - text.data());
}

// The words in the stored form; nullopt when one has a character the stored text cannot
// hold, which then matches nothing.
std::optional<std::vector<std::string>> StoredWords(const std::vector<std::string>& utf8Words)
{
    std::vector<std::string> words;
    for (const std::string& word : utf8Words) {
        std::string stored = Utf8ToGbk(word);
        if (GbkToUtf8(stored) != word)
            return std::nullopt;
        words.push_back(std::move(stored));
    }
    return words;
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

FilterText::FilterText(const BookList& texts, const EntryFields& given)
{
    const bool covered = given.Cover(texts);
    const EntryFields recovered = covered ? EntryFields {} : RecoveredFields(texts);
    const EntryFields& fields = covered ? given : recovered;
    const int count = static_cast<int>(fields.names().size());
    ends_.reserve(texts.size());
    text_.reserve(texts.size() * 32);
    for (size_t i = 0; i < texts.size(); ++i) {
        const size_t start = text_.size();
        for (int f = 0; f < count; ++f) {
            if (const std::string_view value = fields.Get(i, texts[i], f); !value.empty()) {
                AppendLowered(text_, value);
                text_ += kValueEnd;
            }
        }
        if (text_.size() == start) {
            AppendLowered(text_, texts[i]);
            text_ += kValueEnd;
        }
        ends_.push_back(text_.size());
    }
}

size_t FilterText::FindIn(size_t entry, std::string_view word, size_t from) const
{
    const std::string_view values = std::string_view(text_).substr(0, ends_[entry]);
    size_t character = StartOf(entry);
    for (size_t at = FindBytes(values, word, from); at != std::string_view::npos;
         at = FindBytes(values, word, at + 1)) {
        while (character < at)
            character += CharLength(values, character);
        if (character == at)
            return at;
    }
    return std::string_view::npos;
}

std::vector<int> FilterText::Matching(const RowFilter& filter) const
{
    std::vector<int> rows;
    if (filter.empty()) {
        rows.resize(ends_.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        return rows;
    }
    const auto words = StoredWords(filter.words());
    if (!words)
        return rows;
    // The first word in one pass over the whole text; after a hit the rest of its entry
    // is skipped.
    const std::string& first = words->front();
    auto entryEnd = ends_.begin();
    for (size_t at = FindBytes(text_, first, 0); at != std::string_view::npos;) {
        entryEnd = std::upper_bound(entryEnd, ends_.end(), at);
        const auto entry = static_cast<size_t>(entryEnd - ends_.begin());
        if (FindIn(entry, first, at) != std::string_view::npos)
            rows.push_back(static_cast<int>(entry));
        at = FindBytes(text_, first, *entryEnd);
    }
    // The other words within the entries left.
    for (size_t w = 1; w < words->size() && !rows.empty(); ++w)
        std::erase_if(rows, [&](int row) {
            const auto entry = static_cast<size_t>(row);
            return FindIn(entry, (*words)[w], StartOf(entry)) == std::string_view::npos;
        });
    return rows;
}

std::vector<int> MatchingRows(const BookList& texts, const EntryFields& fields, std::string_view utf8Query)
{
    return FilterText(texts, fields).Matching(RowFilter(utf8Query));
}

} // namespace shuhai
