// The conversions as glibc iconv makes them, one library call at a time: the yardstick
// of shuhai-bench and the reference the table conversions are compared with.
#pragma once

#include <cerrno>
#include <optional>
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

// What iconv makes of exactly `bytes` as one piece; nullopt when it refuses any byte or
// makes nothing of them.
inline std::optional<std::string> Whole(Iconv& iconv, std::string_view bytes)
{
    const char* in = bytes.data();
    size_t left = bytes.size();
    std::string out;
    if (!iconv.Convert(in, left, out) || out.empty())
        return std::nullopt;
    return out;
}

inline void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The stored text to UTF-8 one character at a time: at each byte the shortest sequence
// that CP936 reads, else the shortest that GB18030 reads, else `replacement` for the
// byte alone.
inline std::string StoredToUtf8(std::string_view stored, std::string_view replacement = "\xEF\xBF\xBD")
{
    static Iconv fromGbk("UTF-8", "CP936");
    static Iconv fromGb18030("UTF-8", "GB18030");
    std::string out;
    for (size_t i = 0; i < stored.size();) {
        std::optional<std::string> character;
        size_t size = 0;
        for (Iconv* iconv : { &fromGbk, &fromGb18030 })
            for (size_t n : { 1, 2, 4 })
                if (!character && i + n <= stored.size() && (character = Whole(*iconv, stored.substr(i, n))))
                    size = n;
        out += character.value_or(std::string(replacement));
        i += character ? size : 1;
    }
    return out;
}

// The stored form of one code point: its CP936 form, else its GB18030 form, else "?".
inline std::string StoredFormOf(char32_t cp)
{
    static Iconv toGbk("CP936", "UTF-8");
    static Iconv toGb18030("GB18030", "UTF-8");
    std::string utf8;
    AppendUtf8(utf8, cp);
    return Whole(toGbk, utf8).value_or(Whole(toGb18030, utf8).value_or("?"));
}

// UTF-8 to the stored text by the UTF-8 rule stated plainly: the ranges each byte of a
// sequence may take after its lead (overlong forms, surrogates and code points beyond
// U+10FFFF lie outside them); a sequence broken after k good bytes is one "?" for those k
// bytes (one for a byte that cannot lead).
inline std::string Utf8ToStored(std::string_view utf8)
{
    struct Lead {
        unsigned char low, high; // the lead bytes of this row
        int length;
        unsigned char secondLow, secondHigh;
    };
    static constexpr Lead kLeads[] = {
        { 0xC2, 0xDF, 2, 0x80, 0xBF },
        { 0xE0, 0xE0, 3, 0xA0, 0xBF },
        { 0xE1, 0xEC, 3, 0x80, 0xBF },
        { 0xED, 0xED, 3, 0x80, 0x9F },
        { 0xEE, 0xEF, 3, 0x80, 0xBF },
        { 0xF0, 0xF0, 4, 0x90, 0xBF },
        { 0xF1, 0xF3, 4, 0x80, 0xBF },
        { 0xF4, 0xF4, 4, 0x80, 0x8F },
    };
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
        if (b(i) < 0x80) {
            out += utf8[i++];
            continue;
        }
        const Lead* lead = nullptr;
        for (const Lead& l : kLeads)
            if (b(i) >= l.low && b(i) <= l.high)
                lead = &l;
        size_t good = 1;
        char32_t cp = lead == nullptr ? 0 : b(i) & (0x7F >> lead->length);
        while (lead != nullptr && good < static_cast<size_t>(lead->length) && i + good < utf8.size()) {
            const unsigned char c = b(i + good);
            const bool inRange = good == 1 ? c >= lead->secondLow && c <= lead->secondHigh : c >= 0x80 && c <= 0xBF;
            if (!inRange)
                break;
            cp = cp << 6 | (c & 0x3F);
            ++good;
        }
        const bool whole = lead != nullptr && good == static_cast<size_t>(lead->length);
        out += whole ? StoredFormOf(cp) : "?";
        i += good;
    }
    return out;
}

// A Big5 page to the stored text one character at a time: at each byte the shortest
// sequence that glibc's BIG5-HKSCS reads (one or two characters), else "?" for the byte.
inline std::string Big5ToStored(std::string_view big5)
{
    static Iconv fromBig5("UTF-8", "BIG5-HKSCS");
    std::string out;
    for (size_t i = 0; i < big5.size();) {
        std::optional<std::string> characters;
        size_t size = 0;
        for (size_t n : { 1, 2 })
            if (!characters && i + n <= big5.size() && (characters = Whole(fromBig5, big5.substr(i, n))))
                size = n;
        out += characters ? Utf8ToStored(*characters) : "?";
        i += characters ? size : 1;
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
