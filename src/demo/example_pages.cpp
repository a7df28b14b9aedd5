// Example pages of today: what a reader meets on a current site, in small.
#include "demo/example_pages.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include <zlib.h>

#include "scan/encoding.h"

namespace shuhai::demo {
namespace {

// Writes the bodies that the two example sites answer with: an HTML ranking for one, JSON or JSONP
// for the other. ExampleBody cuts one page's share out of the full list and chooses the form by
// the site's key; both forms turn the catalogue's GBK texts into UTF-8 and escape them in their
// own way. The remaining functions stand apart from this: they tell which sites get these bodies,
// which referers are turned away, and how a body is packed as gzip.
constexpr std::string_view kHtmlSite = "jinri";
constexpr std::string_view kJsonSite = "kaifang";

// The book titles that GBK cannot write: a character beyond the BMP, and an emoji.
std::string TitleOfToday(const SampleBook& book)
{
    // Converted first, because the added characters exist only in the UTF-8 text. They go by rank,
    // so whichever books are second and third at this fetch carry them.
    const std::string title = GbkToUtf8(book.title);
    if (book.rank == 2)
        return "\xF0\xA0\xAE\xB7" + title; // 𠮷
    if (book.rank == 3)
        return title + " \xF0\x9F\x94\xA5"; // 🔥
    return title;
}

// HTML text of `text`: the page writes its & and < as references, as pages do.
std::string Escaped(std::string_view text)
{
    // Enough for text between tags, the one place where the result is used; a value inside an
    // attribute would need its quotes escaped as well.
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

std::string HtmlPage(const std::vector<SampleBook>& books)
{
    std::string page
        = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
          "<title>\xE4\xBB\x8A\xE6\x97\xA5\xE4\xB9\xA6\xE5\x9F\x8E \xF0\x9F\x94\xA5</title></head>\n" // 今日书城 🔥
          "<body><nav><ul><li><a href=\"/\">\xE9\xA6\x96\xE9\xA1\xB5</a></li></ul></nav>\n" // 首页
          "<ol class=\"rank-list\">\n";
    for (const SampleBook& book : books) {
        const std::string rank = std::to_string(book.rank);
        // Every fifth book has lost its author's link, as a page of today sometimes does.
        const std::string author = book.rank % 5 == 4
            ? std::string()
            : "<a href=\"/author/" + rank + "\">" + Escaped(GbkToUtf8(book.author)) + "</a>";
        // The title's link is relative, so a reader has to resolve it against the page's address.
        // Words and status go in unescaped, since the catalogue makes them from digits, a K and
        // two fixed words.
        page += "<li class=\"book\"><span class=\"num\">" + rank + "</span>\n  <h4><a href=\"../../book/" + rank
            + ".html\">" + Escaped(TitleOfToday(book)) + " &amp; " + Escaped(GbkToUtf8(book.series))
            + "</a></h4>\n  <p class=\"author\">" + author + "<span>&middot;</span><span>"
            + Escaped(GbkToUtf8(book.category)) + "</span></p>\n  <p class=\"meta\"><em>" + GbkToUtf8(book.words)
            + "</em>&nbsp;<i>" + GbkToUtf8(book.status) + "</i></p></li>\n";
    }
    return page + "</ol>\n</body>\n</html>\n";
}

// A JSON string of UTF-8 text with every character beyond ASCII as "\u" escapes, pairs
// for those beyond the BMP, as many APIs write them.
std::string JsonString(std::string_view utf8)
{
    std::string out = "\"";
    const auto escape = [&out](unsigned unit) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 0xF];
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length of the sequence: 0xE4 means 3 bytes, 0xF0 means 4. This
        // expects valid UTF-8 that starts on a lead byte.
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (n == 1) {
            if (lead == '"' || lead == '\\')
                out += '\\';
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F for 2 bytes, 0x0F for 3 and
        // 0x07 for 4. The loop below adds 6 bits a byte, so E4 BB 8A gives 4, 0x13B and then
        // 0x4ECA.
        unsigned code = lead & (0xFF >> (n + 1));
        // The second condition keeps a sequence cut off at the end of the text from being read
        // past it.
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (code >= 0x10000) {
            // Beyond 0xFFFF the code is split into a surrogate pair of 10 bits each: 0x1F525 less
            // 0x10000 is 0xF525, which gives 0xD83D and 0xDD25.
            escape(0xD800 + ((code - 0x10000) >> 10));
            escape(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            escape(code);
        }
        i += n;
    }
    return out + "\"";
}

// "1234K" as the number of characters it stands for.
std::string WordCount(const std::string& words)
{
    std::string digits;
    for (const char c : words)
        if (c >= '0' && c <= '9')
            digits += c;
    // The K is replaced by three zeros, so "1234K" gives 1234000. A text without digits gives 0,
    // which keeps the JSON valid.
    return digits.empty() ? "0" : digits + "000";
}

std::string JsonAnswer(const std::vector<SampleBook>& books)
{
    std::string list;
    for (const SampleBook& book : books) {
        if (!list.empty())
            list += ",\n";
        // The id follows the rank, not the book, so it names a place in the list. The status is
        // compared in GBK, the encoding the catalogue keeps it in.
        list += "{\"rank\":" + std::to_string(book.rank) + ",\"bookId\":" + std::to_string(100000 + book.rank)
            + ",\"bookName\":" + JsonString(TitleOfToday(book)) + ",\"author\":{\"name\":"
            + JsonString(GbkToUtf8(book.author)) + "},\"category\":" + JsonString(GbkToUtf8(book.category))
            + ",\"stats\":{\"words\":" + WordCount(book.words) + ",\"clicks\":" + WordCount(book.clicks)
            + "},\"finished\":" + (book.status == Utf8ToGbk("\xE5\xAE\x8C\xE6\x9C\xAC") ? "true" : "false") + "}";
    }
    return "{\"code\":0,\"msg\":\"ok\",\"data\":{\"total\":" + std::to_string(books.size()) + ",\"list\":[\n" + list
        + "\n]}}\n";
}

} // namespace

bool IsExampleSite(const Site& site)
{
    // The key alone is not enough: a site with the same key loaded from elsewhere is not taken for
    // an example.
    return site.source.find("examples/") != std::string::npos && (site.key == kHtmlSite || site.key == kJsonSite);
}

std::string ExampleBody(const Site& site, int index, const std::vector<SampleBook>& allBooks, int page)
{
    // Must be at least 1, as the next line divides by it.
    const auto pages = static_cast<size_t>(site.sources[static_cast<size_t>(index)].maxPages);
    // Rounded up so that the last page takes the remainder: 20 books on 3 pages give 7, 7 and 6.
    // Pages count from 0, and one past the end starts at the clamped 20 and comes out empty.
    const size_t share = (allBooks.size() + pages - 1) / pages;
    const size_t from = std::min(allBooks.size(), share * static_cast<size_t>(page));
    const std::vector<SampleBook> books(allBooks.begin() + static_cast<std::ptrdiff_t>(from),
        allBooks.begin() + static_cast<std::ptrdiff_t>(std::min(allBooks.size(), from + share)));
    if (site.key == kHtmlSite)
        return HtmlPage(books);
    // A list whose address names a callback is answered as JSONP, as such APIs do.
    const std::string& path = site.sources[static_cast<size_t>(index)].path;
    constexpr std::string_view kCallback = "callback=";
    const size_t at = path.find(kCallback);
    if (at == std::string::npos)
        return JsonAnswer(books);
    // The name runs up to the next "&". When there is none, find returns npos, the length becomes
    // huge, and substr stops at the end of the path.
    const std::string callback = path.substr(at + kCallback.size(), path.find('&', at) - at - kCallback.size());
    return callback + "(" + JsonAnswer(books) + ");\n";
}

bool RefusesReferer(const Site& site, std::string_view referer)
{
    // Only the HTML example checks referers; the host test also guards the front() below.
    if (site.key != kHtmlSite || !IsExampleSite(site) || site.hosts.empty())
        return false;
    const std::string& home = site.hosts.front().second;
    for (const std::string_view scheme : { "http://", "https://" }) {
        // The closing "/" matters: without it a longer host name that begins with this one would
        // pass. An empty referer matches neither scheme and is refused.
        const std::string own = std::string(scheme) + home + "/";
        if (referer.substr(0, own.size()) == own)
            return false;
    }
    return true;
}

std::string Gzipped(std::string_view body)
{
    // Zeroed so that zlib sees null allocator hooks and uses its own.
    z_stream stream {};
    // 16 + the window bits: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start");
    // deflateBound gives the largest size the packed body can take, so the single deflate call
    // with Z_FINISH has room to finish.
    std::string packed(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    // zlib declares its input pointer non-const by default but only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    // The size is taken from the stream before deflateEnd, and the stream is released before the
    // result is tested, so that the throw does not leak it.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib cannot pack the page");
    return packed;
}

} // namespace shuhai::demo
