// The named fields of the entries of one list (title, author, chapter, ...), kept beside
// their texts: for a field the text shows, where it lies in the text; for any other, its
// bytes in a store of the list's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"

namespace shuhai {

using FieldNames = std::vector<std::string>;

namespace field {
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kAuthor = "author";
inline constexpr std::string_view kCategory = "category";
} // namespace field

class EntryFields {
public:
    EntryFields() = default;
    explicit EntryFields(std::shared_ptr<const FieldNames> names);

    const FieldNames& names() const;
    bool empty() const { return names_ == nullptr || names_->empty(); }
    // The number of entries whose fields were added.
    size_t entries() const { return empty() ? 0 : refs_.size() / names_->size(); }
    // The index of the field `name`, -1 when the list has none of that name.
    int IndexOf(std::string_view name) const;
    // True when every entry of `texts` has its fields here.
    bool Cover(const BookList& texts) const { return !empty() && entries() == texts.size(); }

    // Adds the fields of the next entry, whose text is `text`: one value a name, in the
    // order of the names (fewer leave the rest missing). A value that lies inside `text` is
    // kept as its place there; `std::nullopt` is a field the entry does not have.
    void Add(std::string_view text, std::span<const std::optional<std::string_view>> values);
    void Add(std::string_view text, std::span<const std::string_view> values);
    void Reserve(size_t moreEntries);

    // Field `index` of entry `entry`, whose text is `text`; nullopt when the entry does
    // not have it.
    std::optional<std::string_view> Find(size_t entry, std::string_view text, int index) const;
    // The same, empty when missing.
    std::string_view Get(size_t entry, std::string_view text, int index) const
    {
        return Find(entry, text, index).value_or(std::string_view {});
    }

private:
    // Where a value lies: in the entry's text, or with kStored set, in `stored_`.
    struct Ref {
        uint32_t at = 0;
        uint32_t size = kMissing;
    };
    static constexpr uint32_t kStored = 0x80000000u;
    static constexpr uint32_t kMissing = 0xFFFFFFFFu;

    // A value that lies inside the text is kept as its place there, any other in `stored_`.
    Ref Place(std::string_view text, std::string_view value)
    {
        // Compared as addresses: a view of the text itself is a place in it.
        const std::less_equal<const char*> notAfter;
        if (notAfter(text.data(), value.data()) && notAfter(value.data() + value.size(), text.data() + text.size()))
            return { static_cast<uint32_t>(value.data() - text.data()), static_cast<uint32_t>(value.size()) };
        return Store(value);
    }
    Ref Place(std::string_view text, std::optional<std::string_view> value);
    Ref Store(std::string_view value);
    template <typename Value> void AddValues(std::string_view text, std::span<const Value> values);

    std::shared_ptr<const FieldNames> names_;
    std::vector<Ref> refs_; // names_->size() a entry
    std::string stored_;
};

// The fields a list's text still shows, for a list that has no others (a stored file
// without a snapshot, a snapshot recorded before fields were kept): the category in a
// leading "【...】", the title between "『" and its "』", and the author after "作者:【".
// A title may hold "』": it ends at the first "』" followed by a blank, as every entry
// writes it, or else at the first "』".
EntryFields RecoveredFields(const BookList& texts);

// `fields` when they cover `texts`, else the fields recovered from the texts.
EntryFields FieldsOf(const BookList& texts, const EntryFields& fields);

} // namespace shuhai
