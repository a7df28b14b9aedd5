// The book an entry names: its title and author field, the identity that movement and
// trend follow from one snapshot to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shuhai {

struct BookFields {
    std::string title; // GBK bytes between the first "『" and the next "』"; empty when missing
    std::optional<std::string> author; // GBK bytes after "作者:【" up to "】", when the entry has it
};

BookFields BookFieldsOf(std::string_view entry);

// Equal for two entries naming the same book: title plus author field, or the whole
// entry when it carries no title. Views into the entry, which must outlive it.
struct BookKey {
    std::string_view title; // the whole entry when it has no title
    std::optional<std::string_view> author;
    bool titled = false;
    bool operator==(const BookKey&) const = default;
};

BookKey BookKeyOf(std::string_view entry);

struct BookKeyHash {
    size_t operator()(const BookKey& key) const;
};

} // namespace shuhai
