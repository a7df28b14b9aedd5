// Keeping the fields of a list's entries, and recovering them from a text that is all
// there is.
#include "scan/entry_fields.h"

#include <algorithm>

#include "scan/scan.h"

namespace shuhai {
namespace {

// Keeps a list's fields as one flat table of refs, a row of names().size() refs for each entry. A
// ref points into the entry's own text where the value lies there, and otherwise into the shared
// store, so Find needs the same text that was given to Add. ListSink fills the table while a parse
// runs; RecoveredFields fills it from finished texts by searching for their labels. This empty
// list gives names() something to refer to when an object was made without names.
const FieldNames kNoNames;

constexpr std::string_view kTitleEnd = "\xA1\xBB"; // 』
constexpr std::string_view kTitleEndBlank = "\xA1\xBB "; // "』 "

// The bytes between `open` (searched from `from`) and the next `close`, when both are there.
std::optional<std::string_view> Between(
    std::string_view text, std::string_view open, std::string_view close, Offset from = 0)
{
    // The search for `close` starts after `open`, so the result may be empty but never overlaps
    // the opening label.
    const Offset o = FindMarker(open, text, from);
    if (o == kNotFound)
        return std::nullopt;
    const Offset start = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, text, start);
    if (c == kNotFound)
        return std::nullopt;
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(c - start));
}

std::optional<std::string_view> RecoveredTitle(std::string_view text)
{
    // With "『A』B』 " this finds "A』B", where the plain search below would stop at "A".
    if (auto title = Between(text, label::kTitleOpen, kTitleEndBlank))
        return title;
    return Between(text, label::kTitleOpen, kTitleEnd);
}

std::optional<std::string_view> LeadingCategory(std::string_view text)
{
    // Without this test, Between would take the first "【" anywhere, such as the one in the author
    // label, for a category.
    if (!text.starts_with(label::kFieldOpen))
        return std::nullopt;
    return Between(text, label::kFieldOpen, label::kClose);
}

} // namespace

EntryFields::EntryFields(std::shared_ptr<const FieldNames> names)
    : names_(std::move(names))
{
}

const FieldNames& EntryFields::names() const
{
    return names_ ? *names_ : kNoNames;
}

int EntryFields::IndexOf(std::string_view name) const
{
    // -1 can go straight to Find, which answers it with nullopt.
    const FieldNames& all = names();
    const auto it = std::find(all.begin(), all.end(), name);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

EntryFields::Ref EntryFields::Place(std::string_view text, std::optional<std::string_view> value)
{
    // The default ref has size kMissing, which keeps an absent field apart from one that is
    // present but empty (size 0).
    if (!value)
        return {};
    return Place(text, *value);
}

EntryFields::Ref EntryFields::Store(std::string_view value)
{
    const auto at = static_cast<uint32_t>(stored_.size());
    stored_.append(value);
    // The top bit marks the store and the other 31 hold the offset: a 5-byte value added after 12
    // stored bytes gets at 0x8000000C and size 5.
    return { at | kStored, static_cast<uint32_t>(value.size()) };
}

template <typename Value> void EntryFields::AddValues(std::string_view text, std::span<const Value> values)
{
    // Appended one by one: the room is reserved for the rows a list expects, so each
    // append is a store, with no resize that writes every ref twice.
    const size_t count = names().size();
    // Values beyond the names are dropped.
    const size_t given = std::min(count, values.size());
    for (size_t i = 0; i < given; ++i)
        refs_.push_back(Place(text, values[i]));
    // Fills the row with missing refs: 3 names and 2 values leave one. Rows must stay full, since
    // entries() and Find compute positions from the row width.
    refs_.resize(refs_.size() + count - given);
}

void EntryFields::Add(std::string_view text, std::span<const std::optional<std::string_view>> values)
{
    AddValues(text, values);
}

void EntryFields::Add(std::string_view text, std::span<const std::string_view> values)
{
    AddValues(text, values);
}

void EntryFields::Reserve(size_t moreEntries)
{
    refs_.reserve(refs_.size() + moreEntries * names().size());
}

// `index` should come from IndexOf on this object, as one past the last name would read the next
// entry's row. A view into the store lasts only until a later Add moves the store.
std::optional<std::string_view> EntryFields::Find(size_t entry, std::string_view text, int index) const
{
    if (index < 0 || empty())
        return std::nullopt;
    // With 3 names, field 1 of entry 2 is ref 7.
    const size_t at = entry * names_->size() + static_cast<size_t>(index);
    if (at >= refs_.size())
        return std::nullopt;
    const Ref ref = refs_[at];
    if (ref.size == kMissing)
        return std::nullopt;
    if (ref.at & kStored)
        return std::string_view(stored_).substr(ref.at & ~kStored, ref.size);
    return text.substr(ref.at, ref.size);
}

void ListSink::TakeFields(std::string_view entry, std::span<const std::string_view> fields)
{
    // Runs before the entry is moved into the list. Refs hold offsets, not pointers, so they stay
    // right after the move.
    if (fields_ != nullptr)
        fields_->Add(entry, fields);
}

void ListSink::Expect(size_t moreEntries)
{
    list_.reserve(list_.size() + moreEntries);
    if (fields_ != nullptr)
        fields_->Reserve(moreEntries);
}

EntryFields RecoveredFields(const BookList& texts)
{
    // Made once and shared by the results of every call. The order must match that of the values
    // array below, as Add pairs them by position.
    static const auto names = std::make_shared<const FieldNames>(
        FieldNames { std::string(field::kCategory), std::string(field::kTitle), std::string(field::kAuthor) });
    EntryFields fields(names);
    fields.Reserve(texts.size());
    for (const std::string& text : texts) {
        const auto title = RecoveredTitle(text);
        // The author is sought after the title, so that a title naming "作者:【" keeps it.
        const Offset afterTitle
            = title ? static_cast<Offset>(title->data() - text.data() + title->size()) : Offset { 0 };
        // A missing category or author becomes nullopt; without a title the author is sought from
        // the start of the text.
        const std::optional<std::string_view> values[]
            = { LeadingCategory(text), title, Between(text, label::kAuthor, label::kClose, afterTitle) };
        fields.Add(text, values);
    }
    return fields;
}

EntryFields FieldsOf(const BookList& texts, const EntryFields& fields)
{
    // Cover compares counts only, so `fields` must belong to these texts in this order. Recovered
    // fields have their own names, so look up indexes on the returned object, not on `fields`.
    return fields.Cover(texts) ? fields : RecoveredFields(texts);
}

} // namespace shuhai
