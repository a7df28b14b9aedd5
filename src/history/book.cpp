// Cutting the title and author field out of an entry.
#include "history/book.h"

#include "scan/entry.h"
#include "scan/scan.h"

namespace shuhai {
namespace {

constexpr std::string_view kTitleEnd = "\xA1\xBB"; // 』

// The bytes between `open` and the next `close`, when both are there.
std::optional<std::string_view> Field(std::string_view entry, std::string_view open, std::string_view close)
{
    const Offset o = FindMarker(open, entry, 0);
    if (o == kNotFound)
        return std::nullopt;
    const Offset start = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, entry, start);
    if (c == kNotFound)
        return std::nullopt;
    return entry.substr(static_cast<size_t>(start), static_cast<size_t>(c - start));
}

} // namespace

BookFields BookFieldsOf(std::string_view entry)
{
    BookFields fields;
    if (const auto title = Field(entry, label::kTitleOpen, kTitleEnd))
        fields.title = *title;
    if (const auto author = Field(entry, label::kAuthor, label::kClose))
        fields.author = std::string(*author);
    return fields;
}

std::string BookKey(std::string_view entry)
{
    const BookFields fields = BookFieldsOf(entry);
    if (fields.title.empty())
        return "\x01" + std::string(entry);
    // A NUL cannot occur in entry text, so title and author cannot run into each other.
    std::string key = fields.title;
    if (fields.author) {
        key += '\0';
        key += *fields.author;
    }
    return key;
}

} // namespace shuhai
