// Character references decoded with libxml2's table of HTML's named ones.
#include "scan/entities.h"

#include <cctype>
#include <optional>

#include <libxml/HTMLparser.h>

#include "scan/encoding.h"

namespace shuhai {
namespace {

// Decodes character references inside GBK text in one left-to-right pass. DecodeEntities cuts the
// text at each "&" and hands the piece to ReadReference, which turns a name or number into a code
// point and a length. AppendUtf8 writes that code point as UTF-8, and Utf8ToGbk brings it into the
// encoding of the surrounding text. The output is not scanned again, so "&amp;lt;" ends as "&lt;".
constexpr size_t kLongestName = 10; // "thetasym", with room
constexpr char32_t kNoBreakSpace = 0xA0;

// Zero, the surrogates and values past U+10FFFF are refused.
bool IsCharacter(uint32_t c)
{
    return c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The code point of the reference whose name or number follows "&" at `text`, and the
// length of the reference up to and with its ";".
std::optional<std::pair<char32_t, size_t>> ReadReference(std::string_view text)
{
    const size_t semicolon = text.find(';');
    // An index below 2 means an empty body, so body[0] below exists. For "&amp;" the index is 4,
    // the body "amp" and the length returned 5.
    if (semicolon == std::string_view::npos || semicolon < 2 || semicolon > kLongestName + 2)
        return std::nullopt;
    const std::string_view body = text.substr(1, semicolon - 1);
    if (body[0] != '#') {
        // The lookup needs a terminated string, which a view into the text is not.
        const std::string name(body);
        const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
        if (entity == nullptr)
            return std::nullopt;
        return std::pair { static_cast<char32_t>(entity->value), semicolon + 1 };
    }
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // "&#;" and "&#x;" end here and stay as text.
    if (digits.empty())
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : digits) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(hex ? std::isxdigit(byte) : std::isdigit(byte)))
            return std::nullopt;
        // Lowering the letter first lets one subtraction serve both cases: 'e' and 'E' give 14, so
        // "4e2d" adds up to 20013.
        const uint32_t digit = std::isdigit(byte) ? byte - '0' : (std::tolower(byte) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
    }
    if (!IsCharacter(value))
        return std::nullopt;
    return std::pair { static_cast<char32_t>(value), semicolon + 1 };
}

} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if (!IsCharacter(c))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+4E2D becomes E4 B8 AD: the top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void DecodeEntities(std::string& gbk)
{
    // "&", "#", ";" and the digits lie below 0x40, so none of them is the second byte
    // of a GBK character: every "&" found is one.
    size_t at = gbk.find('&');
    if (at == std::string::npos)
        return;
    std::string out(gbk, 0, at);
    std::string character;
    while (at < gbk.size()) {
        const size_t next = gbk.find('&', at + 1);
        // The piece stops before the next "&", so a bare "&" cannot claim a later reference's ";":
        // in "&a&lt;" the "&a" is kept and "&lt;" decoded.
        const std::string_view rest = std::string_view(gbk).substr(at, next == std::string::npos ? next : next - at);
        if (const auto reference = ReadReference(rest)) {
            const auto [code, length] = *reference;
            character.clear();
            AppendUtf8(character, code == kNoBreakSpace || code < 0x20 ? U' ' : code);
            out += Utf8ToGbk(character);
            out.append(rest.substr(length));
        } else {
            out.append(rest);
        }
        // After the last "&" this is npos, which ends the loop.
        at = next;
    }
    gbk = std::move(out);
}

} // namespace shuhai
