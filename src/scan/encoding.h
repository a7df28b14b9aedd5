// Conversions between the GBK byte text of the core and UTF-8 at the edges.
#pragma once

#include <string>
#include <string_view>

namespace shuhai {

// GBK (code page 936) to UTF-8. Bytes that are not valid GBK, such as a field cut in
// the middle of a character, become U+FFFD; this never fails.
std::string GbkToUtf8(std::string_view gbk);

// GbkToUtf8 of `gbk` added to the end of `out`, for output built from many pieces.
void AppendGbkAsUtf8(std::string& out, std::string_view gbk);

// The room WriteGbkAsUtf8 needs for `gbkBytes` of input.
constexpr size_t Utf8RoomFor(size_t gbkBytes)
{
    return gbkBytes * 3 + 16;
}

// GbkToUtf8 of `gbk` written at `out`, which has Utf8RoomFor(gbk.size()) bytes of room;
// gives the end of what was written. For output written in blocks of its own.
char* WriteGbkAsUtf8(char* out, std::string_view gbk);

// UTF-8 to GBK for text typed or given by the user. A character without a GBK form,
// and any byte that is not valid UTF-8, becomes "?".
std::string Utf8ToGbk(std::string_view utf8);

// The route of the two UTF-8 sites: a strict decoder that accepts one-, two- and
// three-byte sequences only (no overlong forms, no UTF-16 surrogates); any other input
// empties the whole text. Every character is then written in GBK, "?" where it has no
// GBK form (a byte-order mark included).
std::string StrictUtf8PageToGbk(std::string_view utf8);

// The length of the well-formed UTF-8 character at the start of `s` (no overlong form,
// no surrogate, nothing past U+10FFFF); 0 when there is none.
size_t Utf8CharacterLength(std::string_view s);

// True when `text` is well-formed UTF-8 without control bytes: text a person typed.
bool IsPlainUtf8(std::string_view text);

// `text` in quotes as a message may show it: at most `maxBytes` of it, every control
// byte and every byte outside a UTF-8 character as \xNN, and how long it was when cut.
std::string QuotedForMessage(std::string_view text, size_t maxBytes = 60);

} // namespace shuhai
