// Keyword patterns and the escaping of text for XML and JSON.
#include "follow/text.h"

#include "follow/follows.h"

namespace shuhai {

// Recognises and compiles keyword patterns, decodes UTF-8 into wide characters, and escapes text
// for XML and JSON. A keyword counts as a pattern from three characters on, so "//" remains a
// plain word. CompileKeywordPattern cuts off the slashes tested here and widens the rest through
// WideText, so that "." meets a whole character and not one byte; text matched against the pattern
// has to be widened too.
bool IsPatternKeyword(std::string_view keyword)
{
    return keyword.size() >= 3 && keyword.front() == '/' && keyword.back() == '/';
}

// Expects a keyword that passed IsPatternKeyword, since it drops the first and last byte
// unchecked: "/斗.苍/" compiles "斗.苍".
std::wregex CompileKeywordPattern(std::string_view keyword)
{
    try {
        return std::wregex(WideText(keyword.substr(1, keyword.size() - 2)), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw FollowError(
            "the pattern " + std::string(keyword) + " is not a valid regular expression (" + e.what() + ")");
    }
}

std::wstring WideText(std::string_view utf8)
{
    std::wstring wide;
    wide.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Bytes 0x80 to 0xC1 cannot begin a character and get length 0.
        const size_t length = lead < 0x80  ? 1
            : lead >= 0xF0 && lead <= 0xF4 ? 4
            : lead >= 0xE0                 ? 3
            : lead >= 0xC2                 ? 2
                                           : 0;
        // The mask keeps the lead's own bits, and each following byte adds six: E4 B9 A6 goes 0x4,
        // 0x139, 0x4E66, which is 书.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A character cut off by the end of the text is malformed; this test also keeps the loop
        // from reading past the end.
        bool whole = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!whole) {
            wide += L'\xFFFD';
            // Only one byte is skipped, so that a good character right after the bad byte
            // survives: E4 41 gives U+FFFD and "A".
            ++i;
            continue;
        }
        wide += static_cast<wchar_t>(c);
        i += length;
    }
    return wide;
}

// An apostrophe passes unchanged, so an attribute holding the result needs double quotes.
std::string XmlEscaped(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

std::string JsonString(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

} // namespace shuhai
