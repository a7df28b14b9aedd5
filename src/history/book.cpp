// The title and author field of an entry, from the fields of its list.
#include "history/book.h"

#include <functional>

namespace shuhai {

// Reads the title and author of list entries, as views for comparing (Key) or as copies to keep
// (Fields). The field positions are looked up once here and reused for each entry; fields_ is
// declared before them because their lookup reads it. The list is held by reference and must
// outlive the object. BookFieldsOf and BookOf serve callers who want a single entry.
ListBooks::ListBooks(const BookList& texts, const EntryFields& fields)
    : texts_(texts)
    , fields_(FieldsOf(texts, fields))
    , title_(fields_.IndexOf(field::kTitle))
    , author_(fields_.IndexOf(field::kAuthor))
{
}

BookKey ListBooks::Key(size_t entry) const
{
    const std::string_view text = texts_[entry];
    const auto title = fields_.Find(entry, text, title_);
    // An untitled entry is identified by its whole text. The false flag keeps it from equalling a
    // book whose title happens to be that text.
    if (!title || title->empty())
        return { text, std::nullopt, false };
    return { *title, fields_.Find(entry, text, author_), true };
}

BookFields ListBooks::Fields(size_t entry) const
{
    const std::string_view text = texts_[entry];
    BookFields book { std::string(fields_.Get(entry, text, title_)), std::nullopt };
    if (const auto author = fields_.Find(entry, text, author_))
        book.author = std::string(*author);
    return book;
}

BookFields BookFieldsOf(std::string_view entry)
{
    // ListBooks keeps a reference, so the one-entry list needs a name; the returned fields are
    // copies and outlive it.
    const BookList one { std::string(entry) };
    return ListBooks(one, {}).Fields(0);
}

BookFields BookOf(const BookList& texts, const EntryFields& fields, size_t entry)
{
    // When the fields do not fit the list, only this entry's text is read, not the whole list.
    if (!fields.Cover(texts))
        return BookFieldsOf(texts[entry]);
    const std::string_view text = texts[entry];
    BookFields book { std::string(fields.Get(entry, text, fields.IndexOf(field::kTitle))), std::nullopt };
    if (const auto author = fields.Find(entry, text, fields.IndexOf(field::kAuthor)))
        book.author = std::string(*author);
    return book;
}

size_t BookKeyHash::operator()(const BookKey& key) const
{
    const std::hash<std::string_view> hash;
    size_t h = hash(key.title) * 2 + (key.titled ? 1 : 0);
    // An absent author leaves the hash alone, while an empty one is mixed in, as the two are
    // unequal keys.
    if (key.author)
        h ^= hash(*key.author) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace shuhai
