// Telling a page's encoding and converting the page to the stored text.
#include "scan/page_encoding.h"

#include <algorithm>
#include <array>
#include <utility>

#include "scan/encoding.h"

namespace shuhai {
namespace {

// Finds out which encoding a page is in and converts it to GBK, the form of the stored text.
// DetectedPageText joins the two halves: DetectPageEncoding tries the Content-Type, a byte-order
// mark, the meta tags and the bytes in turn, and PageTextIn converts what follows the mark. Labels
// from the header and from meta tags go through the same EncodingOfLabel, so both places accept
// the same names. No state is kept between calls, and the views handed out point into the page or
// into the caller's string.
constexpr size_t kMetaWindow = 4096;

// Changes ASCII letters only, whatever the locale, so the bytes of Chinese characters compare
// exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The position of `word` in `text` from `from`, ASCII case ignored; npos when none.
size_t FindIgnoringCase(std::string_view text, std::string_view word, size_t from = 0)
{
    // The start is held to the text's size, since an iterator beyond the end would be undefined.
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
        word.begin(), word.end(), [](char x, char y) { return Lower(x) == Lower(y); });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Narrower sets are read as the wider one that contains them, so gb2312 gives Gbk. Labels are
// compared whole, so the order of the entries does not matter.
constexpr std::array<std::pair<std::string_view, PageEncoding>, 26> kLabels { {
    { "utf-8", PageEncoding::Utf8 },
    { "utf8", PageEncoding::Utf8 },
    { "unicode-1-1-utf-8", PageEncoding::Utf8 },
    { "unicode11utf8", PageEncoding::Utf8 },
    { "unicode20utf8", PageEncoding::Utf8 },
    { "x-unicode20utf8", PageEncoding::Utf8 },
    { "gbk", PageEncoding::Gbk },
    { "x-gbk", PageEncoding::Gbk },
    { "gb2312", PageEncoding::Gbk },
    { "gb_2312", PageEncoding::Gbk },
    { "gb_2312-80", PageEncoding::Gbk },
    { "csgb2312", PageEncoding::Gbk },
    { "csiso58gb231280", PageEncoding::Gbk },
    { "iso-ir-58", PageEncoding::Gbk },
    { "chinese", PageEncoding::Gbk },
    { "cp936", PageEncoding::Gbk },
    { "windows-936", PageEncoding::Gbk },
    { "ms936", PageEncoding::Gbk },
    { "gb18030", PageEncoding::Gb18030 },
    { "big5", PageEncoding::Big5 },
    { "big5-hkscs", PageEncoding::Big5 },
    { "cn-big5", PageEncoding::Big5 },
    { "csbig5", PageEncoding::Big5 },
    { "x-x-big5", PageEncoding::Big5 },
    { "x-big5", PageEncoding::Big5 },
    { "cp950", PageEncoding::Big5 },
} };

struct Mark {
    std::string_view bytes;
    PageEncoding encoding;
};
// Neither mark begins with the other, so at most one of them can match a page.
constexpr Mark kMarks[] = {
    { "\xEF\xBB\xBF", PageEncoding::Utf8 },
    { "\x84\x31\x95\x33", PageEncoding::Gb18030 },
};

const Mark* MarkAt(std::string_view page)
{
    for (const Mark& mark : kMarks)
        if (page.starts_with(mark.bytes))
            return &mark;
    return nullptr;
}

// The value of the attribute at `pos` inside a tag, moving `pos` past it.
std::string_view AttributeValue(std::string_view tag, size_t& pos)
{
    while (pos < tag.size() && IsBlank(tag[pos]))
        ++pos;
    if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
        const char quote = tag[pos++];
        // An unclosed quote takes the rest of the tag. This leaves pos one past the tag's size, so
        // callers must test it with "<" before reading on.
        const size_t close = std::min(tag.find(quote, pos), tag.size());
        const std::string_view value = tag.substr(pos, close - pos);
        pos = close + 1;
        return value;
    }
    const size_t begin = pos;
    while (pos < tag.size() && !IsBlank(tag[pos]))
        ++pos;
    return tag.substr(begin, pos - begin);
}

// The encoding a <meta> tag's attributes (the text between "<meta" and ">") declare.
std::optional<PageEncoding> MetaEncoding(std::string_view tag)
{
    // The values are gathered first and judged after the loop, so http-equiv may stand before or
    // after content.
    std::string_view charset;
    std::string_view content;
    bool contentType = false;
    size_t pos = 0;
    while (pos < tag.size()) {
        while (pos < tag.size() && (IsBlank(tag[pos]) || tag[pos] == '/'))
            ++pos;
        const size_t begin = pos;
        while (pos < tag.size() && !IsBlank(tag[pos]) && tag[pos] != '=' && tag[pos] != '/')
            ++pos;
        const std::string_view name = tag.substr(begin, pos - begin);
        while (pos < tag.size() && IsBlank(tag[pos]))
            ++pos;
        std::string_view value;
        if (pos < tag.size() && tag[pos] == '=')
            value = AttributeValue(tag, ++pos);
        if (EqualsIgnoringCase(name, "charset"))
            charset = value;
        else if (EqualsIgnoringCase(name, "content"))
            content = value;
        else if (EqualsIgnoringCase(name, "http-equiv"))
            contentType = EqualsIgnoringCase(Trimmed(value), "content-type");
        if (name.empty() && pos == begin)
            ++pos;
    }
    // A charset attribute decides alone: if its label is unknown, the tag declares nothing,
    // whatever its content says.
    if (!charset.empty())
        return EncodingOfLabel(charset);
    if (contentType)
        return EncodingOfLabel(CharsetParameter(content));
    return std::nullopt;
}

// The encoding the first <meta> tag that declares a known one names, looked for in the
// first 4 KB outside comments.
std::optional<PageEncoding> MetaEncodingOf(std::string_view page)
{
    const std::string_view head = page.substr(0, kMetaWindow);
    for (size_t pos = head.find('<'); pos != std::string_view::npos; pos = head.find('<', pos + 1)) {
        if (head.substr(pos).starts_with("<!--")) {
            // Markup inside a comment must not count. The search goes on after the comment's end,
            // and a comment still open at the window's end stops it.
            pos = head.find("-->", pos + 4);
            if (pos == std::string_view::npos)
                break;
            continue;
        }
        const std::string_view rest = head.substr(pos + 1);
        // The byte after "meta" must end the name, or a longer name starting the same way would
        // match. The size test comes first because rest[4] is read.
        if (rest.size() < 5 || !EqualsIgnoringCase(rest.substr(0, 4), "meta") || !(IsBlank(rest[4]) || rest[4] == '/'))
            continue;
        const size_t close = rest.find('>');
        // With no ">" left in the window this tag is cut off, and no later one can be complete.
        if (close == std::string_view::npos)
            break;
        if (const auto encoding = MetaEncoding(rest.substr(4, close - 4)))
            return encoding;
    }
    return std::nullopt;
}

} // namespace

// An empty label matches no entry, so a header without a charset gives nullopt and leaves the
// choice to the next step.
std::optional<PageEncoding> EncodingOfLabel(std::string_view label)
{
    label = Trimmed(label);
    for (const auto& [name, encoding] : kLabels)
        if (EqualsIgnoringCase(label, name))
            return encoding;
    return std::nullopt;
}

std::string_view CharsetParameter(std::string_view text)
{
    // A "charset" without "=" after it is passed over, and the search resumes one byte on.
    for (size_t pos = FindIgnoringCase(text, "charset"); pos != std::string_view::npos;
         pos = FindIgnoringCase(text, "charset", pos + 1)) {
        size_t at = pos + 7;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size() || text[at] != '=')
            continue;
        ++at;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            const size_t close = text.find(quote, at);
            // An unclosed quote gives an empty value and ends the search, unlike in
            // AttributeValue.
            return close == std::string_view::npos ? std::string_view() : text.substr(at, close - at);
        }
        // In "text/html; charset=gbk; x" the value begins at 19 and stops at the semicolon at 22,
        // giving "gbk".
        const size_t begin = at;
        while (at < text.size() && !IsBlank(text[at]) && text[at] != ';')
            ++at;
        return text.substr(begin, at - begin);
    }
    return {};
}

DetectedEncoding DetectPageEncoding(std::string_view page, std::string_view contentType)
{
    const Mark* mark = MarkAt(page);
    const auto withMark = [&](PageEncoding encoding) {
        // The mark counts only when it belongs to the encoding chosen. A page starting with EF BB
        // BF gets a markSize of 3 as UTF-8, but 0 when the header says gbk.
        return DetectedEncoding { encoding, mark != nullptr && mark->encoding == encoding ? mark->bytes.size() : 0 };
    };
    if (const auto declared = EncodingOfLabel(CharsetParameter(contentType)))
        return withMark(*declared);
    if (mark != nullptr)
        return withMark(mark->encoding);
    if (const auto declared = MetaEncodingOf(page))
        return withMark(*declared);
    // GBK is the last resort, taken without a check of the bytes against it.
    return withMark(IsUtf8(page) ? PageEncoding::Utf8 : PageEncoding::Gbk);
}

// Converted text is a view of held, so held must outlive the result and stay unchanged meanwhile.
// For GBK held is not touched, and the page itself must live on.
std::string_view PageTextIn(PageEncoding encoding, std::string_view page, std::string& held)
{
    switch (encoding) {
    case PageEncoding::Gb18030:
        return held = Gb18030ToGbk(page);
    case PageEncoding::Big5:
        return held = Big5ToGbk(page);
    case PageEncoding::Utf8:
        return held = Utf8ToGbk(page);
    case PageEncoding::Gbk:
        break;
    }
    return page;
}

std::string_view DetectedPageText(std::string_view page, std::string_view contentType, std::string& held)
{
    const DetectedEncoding detected = DetectPageEncoding(page, contentType);
    // The mark was matched at the page's start, so markSize cannot exceed the page's size and
    // substr does not throw.
    return PageTextIn(detected.encoding, page.substr(detected.markSize), held);
}

} // namespace shuhai
