// Conversions between the stored text of the core and UTF-8 at the edges, and from the
// encodings pages come in to the stored text.
//
// The stored text is GBK (code page 936) for every character that has a GBK form and
// GB18030 for every other character. It is read CP936 first, then GB18030 for every
// sequence CP936 leaves undefined, so that text written with GBK alone reads as it did.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shuhai {

// The stored text to UTF-8. Bytes that start no character, such as a field cut in the
// middle of a character, become U+FFFD one byte at a time; this never fails.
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

// UTF-8 to the stored text, for text typed by the user and for pages in UTF-8: every
// character in its stored form, and each malformed sequence (a maximal part of one that
// could still have become a character, else one byte) one "?" in its place. The few
// private-use characters that neither GBK nor GB18030 can hold become "?" too.
std::string Utf8ToGbk(std::string_view utf8);
// The number of ASCII bytes `text` starts with.
size_t AsciiPrefix(std::string_view text);
// The room WriteUtf8AsGbk needs for `utf8Bytes` of input.
constexpr size_t GbkRoomFor(size_t utf8Bytes)
{
    return utf8Bytes * 2 + 16;
}
// The same written at `out`, which has GbkRoomFor(utf8.size()) bytes of room, for the
// pieces of a page converted one by one; gives the end of what was written. `comesBack`
// is cleared unless GbkToUtf8 of what was written gives `utf8` again (it is cleared
// also for a rare character whose form would).
char* WriteUtf8AsGbk(char* out, std::string_view utf8, bool& comesBack);
// The same, written over the bytes of `utf8`, which the caller needs no more: the text is
// a view into them, or of `held` where a character's stored form is longer than what had
// been read (a rare character outside GBK after text whose forms saved no room).
std::string_view Utf8ToGbkInPlace(std::span<char> utf8, std::string& held);

// A GB18030 page to the stored text: each character in its stored form (which differs
// from the page's bytes only where GBK has a form GB18030 does not use, the euro sign),
// each byte that starts no character one "?".
std::string Gb18030ToGbk(std::string_view gb18030);

// A Big5 (Big5-HKSCS) page to the stored text, each byte that starts no character one "?".
std::string Big5ToGbk(std::string_view big5);

// True when `text` is UTF-8 without a malformed sequence.
bool IsUtf8(std::string_view text);

// The length of the well-formed UTF-8 character at the start of `s` (no overlong form,
// no surrogate, nothing past U+10FFFF); 0 when there is none.
size_t Utf8CharacterLength(std::string_view s);

// True when `text` is well-formed UTF-8 without control bytes: text a person typed.
bool IsPlainUtf8(std::string_view text);

// `text` in quotes as a message may show it: at most `maxBytes` of it, every control
// byte and every byte outside a UTF-8 character as \xNN, and how long it was when cut.
std::string QuotedForMessage(std::string_view text, size_t maxBytes = 60);

} // namespace shuhai
