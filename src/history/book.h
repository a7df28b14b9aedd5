// The book an entry names: its title and author field, the identity that movement and
// trend follow from one snapshot to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

struct BookFields {
    std::string title; // GBK; empty when the entry has none
    std::optional<std::string> author; // GBK, when the entry has an author field
    bool operator==(const BookFields&) const = default;
};

// The title and author of a single entry known only by its text.
BookFields BookFieldsOf(std::string_view entry);

// The title and author of entry `entry` of a list: from its fields when they cover the
// list, else from its text.
BookFields BookOf(const BookList& texts, const EntryFields& fields, size_t entry);

// Equal for two entries naming the same book: title plus author field, or the whole
// entry when it carries no title. Views into the list, which must outlive it.
struct BookKey {
    std::string_view title; // the whole entry when it has no title
    std::optional<std::string_view> author;
    bool titled = false;
    bool operator==(const BookKey&) const = default;
};

struct BookKeyHash {
    size_t operator()(const BookKey& key) const;
};

// The books of a list: its entries read through their fields, or through the fields
// their texts still show when the list carries none.
class ListBooks {
public:
    ListBooks(const BookList& texts, const EntryFields& fields);

    BookKey Key(size_t entry) const;
    BookFields Fields(size_t entry) const;

private:
    const BookList& texts_;
    EntryFields fields_;
    int title_;
    int author_;
};

} // namespace shuhai
