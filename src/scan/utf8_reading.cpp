// When a UTF-8 page reads alike as it is and as its stored text.
#include "scan/utf8_reading.h"

#include <algorithm>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/encoding.h"

namespace shuhai {
namespace {

bool IsAscii(std::string_view text)
{
    return AsciiPrefix(text) == text.size();
}

// True when `byte` can be the last byte of a character's form that is longer than one
// byte: a two-byte form's second byte or a four-byte form's fourth, within ASCII.
bool CanEndAForm(char byte)
{
    return (byte >= 0x30 && byte <= 0x39) || (byte >= 0x40 && byte <= 0x7E);
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The last byte of the stored form of the page's character (or malformed sequence) that
// ends right before `end`, a byte of 0x80 or above standing there. That character starts
// at the nearest byte before which is no continuation byte, at most four bytes back (a
// byte that is none always starts one); further back it is a lone continuation byte.
char LastStoredByte(std::string_view page, size_t end)
{
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && IsContinuation(page[start]))
        --start;
    return Utf8ToGbk(page.substr(start, end - start)).back();
}

// The first offset at or after `from` (1 or more) where `byte` follows a byte of 0x80 or
// above; kNotFound when there is none. Such places are rare in a page: one pass finds them.
Offset FindAfterHighByte(std::string_view page, char byte, size_t from)
{
    size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; at + 16 <= page.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page.data() + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page.data() + at - 1));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            & static_cast<unsigned>(_mm_movemask_epi8(before));
        if (mask != 0)
            return static_cast<Offset>(at + static_cast<size_t>(__builtin_ctz(mask)));
    }
#endif
    for (; at < page.size(); ++at)
        if (page[at] == byte && static_cast<unsigned char>(page[at - 1]) >= 0x80)
            return static_cast<Offset>(at);
    return kNotFound;
}

// The offset in `page` of the character whose form starts the stored text's byte `offset`;
// nothing when that byte lies inside a form or past the text. A byte that is no
// continuation byte always starts a character (a lone continuation byte, one of a broken
// sequence, is passed over: such a page is read converted).
std::optional<Offset> PageOffsetOf(std::string_view page, Offset offset)
{
    for (size_t at = 0; at <= page.size(); ++at) {
        if (at < page.size() && IsContinuation(page[at]))
            continue;
        const auto stored = static_cast<Offset>(Utf8ToGbk(page.substr(0, at)).size());
        if (stored >= offset)
            return stored == offset ? std::optional<Offset>(static_cast<Offset>(at)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<Utf8Reading> Utf8Reading::Of(const ParserMarkers& markers)
{
    Utf8Reading reading;
    reading.start_ = markers.start;
    reading.nearStart_ = markers.farthestMove;
    for (const std::string_view marker : markers.others) {
        if (!IsAscii(marker) || marker.find('?') != std::string_view::npos)
            return std::nullopt;
        reading.nearStart_ = std::max(reading.nearStart_, static_cast<Offset>(marker.size()));
        if (marker.empty() || !CanEndAForm(marker[0]))
            continue;
        if (marker.size() == 1)
            return std::nullopt;
        reading.hidden_.push_back({ marker[0], std::string(marker.substr(1)) });
    }
    // A tail that another with the same lead begins is found wherever that one is.
    std::vector<HiddenMatch>& hidden = reading.hidden_;
    std::sort(hidden.begin(), hidden.end(),
        [](const HiddenMatch& a, const HiddenMatch& b) { return std::tie(a.lead, a.tail) < std::tie(b.lead, b.tail); });
    const auto covered = [](const HiddenMatch& shorter, const HiddenMatch& longer) {
        return shorter.lead == longer.lead && longer.tail.starts_with(shorter.tail);
    };
    hidden.erase(std::unique(hidden.begin(), hidden.end(), covered), hidden.end());
    reading.anchor_ = markers.anchor;
    reading.anchorUtf8_ = GbkToUtf8(markers.anchor);
    // An anchor that does not come back as itself is not a text of characters.
    if (Utf8ToGbk(reading.anchorUtf8_) != reading.anchor_)
        return std::nullopt;
    return reading;
}

std::optional<Offset> Utf8Reading::StartIn(std::string_view page) const
{
    const size_t ascii = AsciiPrefix(page);
    if (ascii == page.size())
        return start_; // the page is its own stored text
    if (ascii < static_cast<size_t>(nearStart_))
        return std::nullopt;
    const std::optional<Offset> start = start_ <= static_cast<Offset>(ascii) ? start_ : PageOffsetOf(page, start_);
    if (!start)
        return std::nullopt;
    for (const HiddenMatch& hidden : hidden_) {
        for (Offset at = FindAfterHighByte(page, hidden.tail[0], 1); at != kNotFound;
             at = FindAfterHighByte(page, hidden.tail[0], static_cast<size_t>(at) + 1))
            if (page.substr(static_cast<size_t>(at)).starts_with(hidden.tail)
                && LastStoredByte(page, static_cast<size_t>(at)) == hidden.lead)
                return std::nullopt;
    }
    if (anchor_.empty())
        return start;
    const Offset found = FindMarker(anchorUtf8_, page, *start);
    if (found == kNotFound)
        return std::nullopt;
    const std::string before = Utf8ToGbk(page.substr(0, static_cast<size_t>(found) + anchorUtf8_.size()));
    if (FindMarker(anchor_, before, start_) != static_cast<Offset>(before.size() - anchor_.size()))
        return std::nullopt;
    return start;
}

std::string_view StoredFields::Convert(size_t field, std::string_view utf8)
{
    // The buffer only grows, so that a row's field is written without clearing its room.
    std::string& buffer = buffers_[field];
    const size_t room = GbkRoomFor(utf8.size());
    if (buffer.size() < room)
        buffer.resize(std::max(room, 2 * buffer.size()));
    const char* const end = WriteUtf8AsGbk(buffer.data(), utf8, comeBack_);
    return { buffer.data(), static_cast<size_t>(end - buffer.data()) };
}

} // namespace shuhai
