// The conversions as glibc iconv makes them, one library call at a time: the yardstick
// of shuhai-bench and the reference the table conversions are compared with.
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <iconv.h>

namespace shuhai::reference {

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

    // Converts as much as it can; returns false and stops at the first byte it cannot
    // convert (which `in`/`left` then point at).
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

// GBK to UTF-8 by iconv over the whole text; a byte iconv stops at becomes U+FFFD.
inline std::string GbkToUtf8(std::string_view gbk)
{
    static Iconv fromGbk("UTF-8", "CP936");
    std::string out;
    const char* in = gbk.data();
    size_t left = gbk.size();
    while (!fromGbk.Convert(in, left, out)) {
        out += "\xEF\xBF\xBD";
        ++in;
        --left;
    }
    return out;
}

// The whole text through one iconv conversion, as far as it goes.
inline std::string IconvText(Iconv& iconv, std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3 / 2);
    const char* in = text.data();
    size_t left = text.size();
    iconv.Convert(in, left, out);
    return out;
}

inline void AppendUtf8(std::string& out, char32_t cp)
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

// The GBK form of one code point by one iconv call; empty when it has none.
inline std::string GbkOf(char32_t cp)
{
    static Iconv toGbk("CP936", "UTF-8");
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return {};
    std::string utf8;
    AppendUtf8(utf8, cp);
    const char* in = utf8.data();
    size_t left = utf8.size();
    std::string gbk;
    if (!toGbk.Convert(in, left, gbk) || gbk.size() > 2)
        return {};
    return gbk;
}

// One strict UTF-8 sequence of at most three bytes at `i`, moving `i` on; -1 when
// there is none.
inline long DecodeStrict(std::string_view s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80)
        return static_cast<long>(i++, lead);
    const auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!cont(i + 1))
            return -1;
        const long cp = ((lead & 0x1F) << 6) | (b(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2))
            return -1;
        const long cp = ((lead & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        i += 3;
        return cp;
    }
    return -1;
}

// UTF-8 to GBK one code point at a time; `strict` empties the text at the first
// sequence that is not strict UTF-8, otherwise it becomes "?" (a four-byte character
// with its continuation bytes).
inline std::string Utf8ToGbk(std::string_view utf8, bool strict)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const long cp = DecodeStrict(utf8, i);
        if (cp >= 0) {
            const std::string gbk = GbkOf(static_cast<char32_t>(cp));
            out += gbk.empty() ? "?" : gbk;
            continue;
        }
        if (strict)
            return {};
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

// The text a multi-line text box holds: up to the first NUL, every line break CR LF.
inline std::string MemoText(std::string_view bytes)
{
    const size_t end = bytes.find('\0');
    const size_t size = end == std::string::npos ? bytes.size() : end;
    std::string text;
    text.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text += "\r\n";
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace shuhai::reference
