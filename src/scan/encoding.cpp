// GBK/UTF-8 conversions: glibc iconv with code page CP936, plus a strict UTF-8 decoder.
#include "scan/encoding.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include <iconv.h>

namespace shuhai {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD"; // U+FFFD

class Iconv {
public:
    Iconv(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much as it can; returns false and stops at the first byte it
    // cannot convert (which `in`/`left` then point at).
    bool Convert(const char*& in, size_t& left, std::string& out)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char buffer[4096];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            char* src = const_cast<char*>(in);
            const size_t rc = iconv(handle_, &src, &left, &dst, &room);
            in = src;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t handle_;
};

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// GBK form of every BMP code point, built once with iconv so that pages of megabytes
// convert with one table look-up a character. An empty entry means "no GBK form".
class GbkTable {
public:
    static const GbkTable& Get()
    {
        static const GbkTable table;
        return table;
    }
    std::string_view Lookup(char32_t cp) const
    {
        const Entry& e = entries_[cp];
        return std::string_view(e.bytes, e.size);
    }

private:
    GbkTable()
        : entries_(0x10000)
    {
        Iconv toGbk("CP936", "UTF-8");
        std::string utf8;
        for (char32_t cp = 0; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            utf8.clear();
            AppendUtf8(utf8, cp);
            const char* in = utf8.data();
            size_t left = utf8.size();
            std::string gbk;
            if (toGbk.Convert(in, left, gbk) && !gbk.empty() && gbk.size() <= 2) {
                Entry& e = entries_[cp];
                gbk.copy(e.bytes, gbk.size());
                e.size = static_cast<uint8_t>(gbk.size());
            }
        }
    }
    struct Entry {
        char bytes[2] = {};
        uint8_t size = 0;
    };
    std::vector<Entry> entries_;
};

// Decodes one UTF-8 sequence of at most three bytes at `i`; nullopt when it is not one.
std::optional<char32_t> DecodeStrict(std::string_view s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!cont(i + 1))
            return std::nullopt;
        const char32_t cp = ((lead & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
        i += 2;
        return cp;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2))
            return std::nullopt;
        const char32_t cp = ((lead & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        i += 3;
        return cp;
    }
    return std::nullopt;
}

void AppendGbk(std::string& out, char32_t cp)
{
    const std::string_view gbk = GbkTable::Get().Lookup(cp);
    if (gbk.empty())
        out += '?';
    else
        out += gbk;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    static std::mutex mutex;
    static Iconv fromGbk("UTF-8", "CP936");
    std::lock_guard lock(mutex);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    const char* in = gbk.data();
    size_t left = gbk.size();
    while (!fromGbk.Convert(in, left, out)) {
        out += kReplacementUtf8;
        // A lead byte with a bad trail byte loses the lead byte only, so an ASCII
        // marker that follows is not swallowed.
        ++in;
        --left;
    }
    return out;
}

std::string Utf8ToGbk(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        if (const auto cp = DecodeStrict(utf8, i)) {
            AppendGbk(out, *cp);
            continue;
        }
        // A character beyond the BMP has no GBK form either: one "?" for all its bytes.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t skip = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            while (skip < 4 && i + skip < utf8.size() && (static_cast<unsigned char>(utf8[i + skip]) & 0xC0) == 0x80)
                ++skip;
        out += '?';
        i += skip;
    }
    return out;
}

std::string StrictUtf8PageToGbk(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto cp = DecodeStrict(utf8, i);
        if (!cp)
            return {};
        AppendGbk(out, *cp);
    }
    return out;
}

} // namespace shuhai
