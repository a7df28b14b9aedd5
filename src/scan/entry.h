// Book entries: the labels every site composes its one-line entries from, in GBK.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shuhai {

// The entries of one ranking list, in page order; each is one line of GBK bytes.
using BookList = std::vector<std::string>;

// What one list may hold, whatever its page and its site file say: a list beyond these
// bounds would stall the window and fill the disk.
inline constexpr size_t kMaxEntryBytes = size_t { 64 } << 10;
inline constexpr size_t kMaxListEntries = 100000;

// Cuts `entry` to at most kMaxEntryBytes, before the GB18030 character that would pass
// the bound; false when it was short enough.
inline bool CutLongEntry(std::string& entry)
{
    if (entry.size() <= kMaxEntryBytes)
        return false;
    size_t end = 0;
    while (end < entry.size()) {
        const auto lead = static_cast<unsigned char>(entry[end]);
        const bool fourBytes = lead >= 0x81 && end + 1 < entry.size() && entry[end + 1] >= '0' && entry[end + 1] <= '9';
        const size_t length = lead < 0x80 ? 1 : fourBytes ? 4 : 2;
        if (end + length > kMaxEntryBytes)
            break;
        end += length;
    }
    entry.resize(end);
    return true;
}

// Where a parse puts its entries, one at a time in page order: a list, or a consumer that
// takes each entry as it comes (shuhai-cli writes it out), so that the entries of a large
// page need never be held together. Whatever the parser, an entry stays within its bound
// (a longer one is cut) and a list that is held within kMaxListEntries: the entries after
// the last that fits are left out.
class EntrySink {
public:
    // A sink that holds no list (one that writes each entry out) takes every entry.
    static constexpr size_t kEveryEntry = SIZE_MAX;

    explicit EntrySink(size_t maxEntries = kMaxListEntries)
        : maxEntries_(maxEntries)
    {
    }
    virtual ~EntrySink() = default;

    void Add(std::string&& entry) { Add(std::move(entry), {}); }
    void Add(std::string_view entry) { Add(std::string(entry)); }
    // An entry with its fields, in the order of the parser's field names; a field the
    // text shows is a view into `entry`.
    void Add(std::string&& entry, std::span<const std::string_view> fields)
    {
        AddWith(std::move(entry), fields, nullptr);
    }
    // The same with the entry's UTF-8 form (GbkToUtf8 of it) in pieces, which a parser of a
    // UTF-8 page may have at hand, for a sink that takes UTF-8.
    void Add(std::string&& entry, std::span<const std::string_view> fields, std::span<const std::string_view> utf8)
    {
        AddWith(std::move(entry), fields, &utf8);
    }
    size_t added() const { return added_; }
    // True when the sink writes its entries out in UTF-8 and so takes their UTF-8 forms.
    virtual bool takesUtf8() const { return false; }

    // True once the list holds as many entries as it may. A parser stops reading there
    // and says so with LeaveOutTheRest.
    bool full() const { return added_ == maxEntries_; }
    void LeaveOutTheRest() { leftOut_ = true; }

    // What the bounds cut or left out, one line each, for the person reading the list.
    std::vector<std::string> notes() const
    {
        std::vector<std::string> notes;
        if (cut_ > 0)
            notes.push_back(std::to_string(cut_) + (cut_ == 1 ? " entry was" : " entries were") + " longer than "
                + std::to_string(kMaxEntryBytes >> 10) + " KB and " + (cut_ == 1 ? "was" : "were") + " cut there");
        if (leftOut_)
            notes.push_back(
                "the list ends at " + std::to_string(kMaxListEntries) + " entries; the rows after them are left out");
        return notes;
    }

    // Room for the entries of the rows still to come, guessed from the distance between
    // the first two rows, so that the list of a large page is not moved as it grows. Only
    // address space is reserved: what an overestimate leaves unused is never touched.
    void ExpectRows(size_t rowBytes, size_t bytesLeft)
    {
        constexpr size_t kShortestRow = 16;
        Expect(1 + bytesLeft / std::max(rowBytes, kShortestRow));
    }

protected:
    virtual void Take(std::string&& entry) = 0;
    // An entry given with its UTF-8 form, which a sink that takes UTF-8 writes as it is.
    virtual void TakeWithUtf8(std::string&& entry, std::span<const std::string_view> /*utf8*/)
    {
        Take(std::move(entry));
    }
    // Told of the fields of each entry before it is taken; most sinks want the text only.
    virtual void TakeFields(std::string_view /*entry*/, std::span<const std::string_view> /*fields*/) { }
    virtual void Expect(size_t /*moreEntries*/) { }

private:
    void AddWith(
        std::string&& entry, std::span<const std::string_view> fields, const std::span<const std::string_view>* utf8)
    {
        if (full()) {
            leftOut_ = true;
            return;
        }
        ++added_;
        const std::string_view whole = entry; // cutting keeps the bytes where they are
        if (CutLongEntry(entry)) {
            ++cut_;
            TakeFields(entry, FieldsWithin(whole, entry.size(), fields));
            utf8 = nullptr; // the form of the whole entry
        } else {
            TakeFields(entry, fields);
        }
        if (utf8 != nullptr)
            TakeWithUtf8(std::move(entry), *utf8);
        else
            Take(std::move(entry));
    }

    // The fields of an entry `whole` cut to its first `kept` bytes: a field the text
    // showed ends where the text now does.
    static std::vector<std::string_view> FieldsWithin(
        std::string_view whole, size_t kept, std::span<const std::string_view> fields)
    {
        std::vector<std::string_view> within(fields.begin(), fields.end());
        const std::less_equal<const char*> notAfter;
        const char* const end = whole.data() + kept;
        for (std::string_view& field : within) {
            if (!notAfter(whole.data(), field.data())
                || !notAfter(field.data() + field.size(), whole.data() + whole.size()))
                continue;
            field = notAfter(end, field.data())
                ? std::string_view(end, 0)
                : field.substr(0, std::min(field.size(), static_cast<size_t>(end - field.data())));
        }
        return within;
    }

    size_t maxEntries_;
    size_t added_ = 0;
    size_t cut_ = 0;
    bool leftOut_ = false;
};

class EntryFields;

// The sink that keeps the entries in a list, and their fields in `fields` when given.
class ListSink final : public EntrySink {
public:
    explicit ListSink(BookList& list, EntryFields* fields = nullptr)
        : list_(list)
        , fields_(fields)
    {
    }

protected:
    void Take(std::string&& entry) override { list_.push_back(std::move(entry)); }
    void TakeFields(std::string_view entry, std::span<const std::string_view> fields) override;
    void Expect(size_t moreEntries) override;

private:
    BookList& list_;
    EntryFields* fields_;
};

// The entries `parse` gives to the sink it is handed, as a list.
template <typename Parse> BookList CollectEntries(Parse&& parse)
{
    BookList list;
    ListSink sink(list);
    parse(static_cast<EntrySink&>(sink));
    return list;
}

// The single entry of a list whose page could not be fetched or held no list.
inline constexpr std::string_view kNoneEntry = "\xC3\xBB\xD3\xD0"; // 没有

namespace label {
inline constexpr std::string_view kFieldOpen = "\xA1\xBE"; // 【
inline constexpr std::string_view kTitleOpen = "\xA1\xBA"; // 『
inline constexpr std::string_view kAuthor = "\xD7\xF7\xD5\xDF\x3A\xA1\xBE"; // 作者:【
inline constexpr std::string_view kLatestChapter = "\xD7\xEE\xD0\xC2\xD5\xC2\xBD\xDA\xA3\xBA\xA1\xBE"; // 最新章节：【
inline constexpr std::string_view kUpdateTime = "\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4\xA3\xBA\xA1\xBE"; // 更新时间：【
inline constexpr std::string_view kUpdateDate = "\xB8\xFC\xD0\xC2\xC8\xD5\xC6\xDA\xA3\xBA\xA1\xBE"; // 更新日期：【
inline constexpr std::string_view kWordCount = "\xD7\xD6\xCA\xFD\xA3\xBA\xA1\xBE"; // 字数：【
inline constexpr std::string_view kStatus = "\xD7\xB4\xCC\xAC\xA3\xBA\xA1\xBE"; // 状态：【
inline constexpr std::string_view kClickCount = "\xB5\xE3\xBB\xF7\xCA\xFD\xA3\xBA\xA1\xBE"; // 点击数：【
inline constexpr std::string_view kClicks = "\xB5\xE3\xBB\xF7\xA3\xBA\xA1\xBE"; // 点击：【
inline constexpr std::string_view kSummary = "\xBC\xF2\xBD\xE9\xA3\xBA\xA1\xBE"; // 简介：【
inline constexpr std::string_view kSeries = "\xCF\xB5\xC1\xD0\xA3\xBA\xA1\xBE"; // 系列：【
inline constexpr std::string_view kLeadingRoles = "\xC4\xD0\xC5\xAE\xD6\xF7\xBD\xC7\xA3\xBA\xA1\xBE"; // 男女主角：【
inline constexpr std::string_view kVoteCount = "\xCD\xC6\xBC\xF6\xCA\xFD\xA3\xBA\xA1\xBE"; // 推荐数：【
inline constexpr std::string_view kPopularity = "\xC8\xCB\xC6\xF8\xA3\xBA\xA1\xBE"; // 人气：【
inline constexpr std::string_view kClose = "\xA1\xBF"; // 】
inline constexpr std::string_view kCloseSpace = "\xA1\xBF "; // "】 "
inline constexpr std::string_view kCloseTwoSpaces = "\xA1\xBF  "; // "】  "
inline constexpr std::string_view kTitleClose = "\xA1\xBB   "; // "』   "
inline constexpr std::string_view kTitleCloseOneSpace = "\xA1\xBB "; // "』 "
} // namespace label

// Labels that stand side by side in an entry, joined at compile time, so that a form copies
// them as one piece: JoinedLabels<label::kClose, label::kTitleOpen> is "】『".
template <const std::string_view&... Parts> struct JoinedLabelBytes {
    static constexpr auto bytes = [] {
        std::array<char, (Parts.size() + ...)> joined {};
        size_t at = 0;
        ((std::copy(Parts.begin(), Parts.end(), joined.begin() + at), at += Parts.size()), ...);
        return joined;
    }();
};
template <const std::string_view&... Parts>
inline constexpr std::string_view JoinedLabels { JoinedLabelBytes<Parts...>::bytes.data(),
    JoinedLabelBytes<Parts...>::bytes.size() };

// Copies `n` bytes where the room is known to be there. Entry pieces are mostly a few
// bytes: two overlapping fixed-size moves copy those without a call to memcpy, whose
// start-up costs more than the copy.
inline void CopyPiece(char* out, const char* in, size_t n)
{
    const auto twoMoves = [&]<typename Word>(Word) {
        Word head;
        Word tail;
        std::memcpy(&head, in, sizeof(Word));
        std::memcpy(&tail, in + n - sizeof(Word), sizeof(Word));
        std::memcpy(out, &head, sizeof(Word));
        std::memcpy(out + n - sizeof(Word), &tail, sizeof(Word));
    };
    if (n > 16)
        std::memcpy(out, in, n);
    else if (n >= 8)
        twoMoves(uint64_t {});
    else if (n >= 4)
        twoMoves(uint32_t {});
    else if (n >= 2)
        twoMoves(uint16_t {});
    else if (n == 1)
        *out = *in;
}

// Concatenates the pieces of an entry in one allocation.
inline std::string Compose(std::initializer_list<std::string_view> pieces)
{
    size_t size = 0;
    for (auto p : pieces)
        size += p.size();
    std::string entry(size, '\0');
    char* out = entry.data();
    for (auto p : pieces) {
        CopyPiece(out, p.data(), p.size());
        out += p.size();
    }
    return entry;
}

// Composes an entry from its pieces, like Compose, and adds it to `out` with its fields:
// field i is the piece `fieldPieces[i]`, as its place in the entry. The counts are the
// call's own, so that no array of a fixed bound is cleared for every row. `utf8`, when
// given, is the entry's UTF-8 form in pieces.
template <size_t Pieces, size_t Fields>
void AddComposed(EntrySink& out, const std::string_view (&pieces)[Pieces], const int (&fieldPieces)[Fields],
    const std::string_view (*utf8)[Pieces] = nullptr)
{
    size_t at[Pieces + 1];
    at[0] = 0;
    for (size_t p = 0; p < Pieces; ++p)
        at[p + 1] = at[p] + pieces[p].size();
    std::string entry(at[Pieces], '\0');
    for (size_t p = 0; p < Pieces; ++p)
        CopyPiece(entry.data() + at[p], pieces[p].data(), pieces[p].size());
    std::string_view fields[Fields];
    const std::string_view text = entry;
    for (size_t f = 0; f < Fields; ++f) {
        const auto piece = static_cast<size_t>(fieldPieces[f]);
        fields[f] = text.substr(at[piece], at[piece + 1] - at[piece]);
    }
    if (utf8 != nullptr)
        out.Add(std::move(entry), std::span<const std::string_view>(fields), std::span<const std::string_view>(*utf8));
    else
        out.Add(std::move(entry), std::span<const std::string_view>(fields));
}

} // namespace shuhai
