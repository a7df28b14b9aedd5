// Cutting the title and author field out of an entry.
#include "history/book.h"

#include <functional>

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

BookKey BookKeyOf(std::string_view entry)
{
    const auto title = Field(entry, label::kTitleOpen, kTitleEnd);
    if (!title || title->empty())
        return { entry, std::nullopt, false };
    return { *title, Field(entry, label::kAuthor, label::kClose), true };
}

size_t BookKeyHash::operator()(const BookKey& key) const
{
    const std::hash<std::string_view> hash;
    size_t h = hash(key.title) * 2 + (key.titled ? 1 : 0);
    if (key.author)
        h ^= hash(*key.author) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace shuhai
