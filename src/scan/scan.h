// Byte-level marker scanning: the primitives every site parser cuts fields with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shuhai {

// Offset into a GBK byte text; kNotFound (-1) means "not found".
using Offset = int32_t;
inline constexpr Offset kNotFound = -1;

// Smallest offset at or after `start` where `marker` lies wholly inside `text`;
// a start below 0 behaves as 0; an empty marker matches nowhere.
Offset FindMarker(std::string_view marker, std::string_view text, Offset start);

// Cuts the bytes between the next `open` and the following `close`. The cursor
// ends on the closing marker itself (or -1 when it is missing). A missing `open`
// makes the field start at open.size() - 1, near the start of the page.
std::string TakeBetween(std::string_view text, std::string_view open, std::string_view close, Offset& cursor);

// TakeBetween without the copy: the field as a view into `text`.
std::string_view TakeBetweenView(std::string_view text, std::string_view open, std::string_view close, Offset& cursor);

// Replaces every `old` by `replacement`, searching again from the start after each
// replacement. `replacement` must not contain `old`.
void ReplaceAll(std::string& text, std::string_view old, std::string_view replacement);

// Deletes every byte of value 32 or below, wherever it stands.
void StripBlanks(std::string& text);

} // namespace shuhai
