// Byte-level marker scanning: the primitives every site parser cuts fields with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shuhai {

// Offset into a GBK byte text; kNotFound (-1) means "not found".
using Offset = int32_t;
inline constexpr Offset kNotFound = -1;

namespace detail {
// FindMarker's two searches, for a marker of one byte and of more, called with a start
// where the marker fits: the bounds are tested inline, the scans are not.
Offset FindByteFrom(char byte, std::string_view text, size_t from);
Offset FindLongerFrom(std::string_view marker, std::string_view text, size_t from);
} // namespace detail

// Smallest offset at or after `start` where `marker` lies wholly inside `text`;
// a start below 0 behaves as 0; an empty marker matches nowhere.
inline Offset FindMarker(std::string_view marker, std::string_view text, Offset start)
{
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    // `from` is an Offset, so the sum cannot wrap.
    if (marker.empty() || from + marker.size() > text.size())
        return kNotFound;
    return marker.size() == 1 ? detail::FindByteFrom(marker[0], text, from)
                              : detail::FindLongerFrom(marker, text, from);
}

// The offsets of the next found.size() bytes `byte` at or after `from`, in one pass; the
// number found, fewer when the text ends first.
size_t FindEach(char byte, std::string_view text, size_t from, std::span<size_t> found);

// A run of quoted arguments "'a','b','c'" whose first quote is at `open`, read in one pass
// over its quotes: true when it holds quotes.size() / 2 arguments, each closed by the next
// quote and followed, after one comma, by the next one's opening quote. Argument k then
// lies between quotes[2k] and quotes[2k + 1] (QuotedArgument).
bool FindQuotedRun(std::string_view text, size_t open, std::span<size_t> quotes);
inline std::string_view QuotedArgument(std::string_view text, std::span<const size_t> quotes, size_t k)
{
    // The quotes lie inside the text: no bound to check.
    return std::string_view(text.data() + quotes[2 * k] + 1, quotes[2 * k + 1] - quotes[2 * k] - 1);
}

// Cuts the bytes between the next `open` and the following `close`. The cursor
// ends on the closing marker itself (or -1 when it is missing). A missing `open`
// makes the field start at open.size() - 1, near the start of the page.
std::string TakeBetween(std::string_view text, std::string_view open, std::string_view close, Offset& cursor);

namespace detail {
// TakeBetweenView's plain form: the opening marker, then the closing one after it.
inline std::string_view TakeMarkersBetween(
    std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    const Offset o = FindMarker(open, text, cursor);
    const Offset s = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, text, s);
    cursor = c;
    if (c == kNotFound || s < 0 || s >= c)
        return {};
    // 0 <= s < c, and c was found in the text: no bound to check.
    return std::string_view(text.data() + s, static_cast<size_t>(c - s));
}

// The same for markers of one byte each, both sought in one pass over the loads.
std::string_view TakeBytesBetween(std::string_view text, char open, char close, Offset& cursor);
} // namespace detail

// TakeBetween without the copy: the field as a view into `text`.
inline std::string_view TakeBetweenView(
    std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    if (open.size() == 1 && close.size() == 1)
        return detail::TakeBytesBetween(text, open[0], close[0], cursor);
    return detail::TakeMarkersBetween(text, open, close, cursor);
}

// Replaces every `old` by `replacement`, searching again from the start after each
// replacement. `replacement` must not contain `old`.
void ReplaceAll(std::string& text, std::string_view old, std::string_view replacement);

// Deletes every byte of value 32 or below, wherever it stands.
void StripBlanks(std::string& text);

} // namespace shuhai
