// What the table generators share: one question to glibc iconv at a time, and the
// arrays of answers written as C++.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <iconv.h>

namespace tables {

[[noreturn]] inline void Fail(const char* program, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    std::exit(1);
}

class Converter {
public:
    Converter(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            Fail("table generator", std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole of `input` converted and ended as a text ends; `ok` is false when iconv
    // refuses any of it.
    struct Answer {
        bool ok = false;
        std::string output;
    };
    Answer Convert(const std::string& input)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* in = const_cast<char*>(input.data());
        size_t left = input.size();
        char* out = buffer;
        size_t room = sizeof buffer;
        Answer a;
        a.ok = iconv(handle_, &in, &left, &out, &room) != static_cast<size_t>(-1) && left == 0
            && iconv(handle_, nullptr, nullptr, &out, &room) != static_cast<size_t>(-1);
        a.output.assign(buffer, static_cast<size_t>(out - buffer));
        return a;
    }

private:
    iconv_t handle_;
};

// The code points of a UTF-32BE text.
inline std::vector<char32_t> CodePoints(const std::string& utf32)
{
    std::vector<char32_t> cps;
    for (size_t i = 0; i + 4 <= utf32.size(); i += 4) {
        const auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf32[i + k])); };
        cps.push_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    }
    return cps;
}

inline std::string Utf32Of(char32_t cp)
{
    return { static_cast<char>(cp >> 24), static_cast<char>(cp >> 16 & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
        static_cast<char>(cp & 0xFF) };
}

template <typename T> void WriteArray(FILE* f, const char* type, const char* name, const std::vector<T>& values)
{
    std::fprintf(f, "inline constexpr %s %s[%zu] = {", type, name, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s%lu,", i % 16 == 0 ? "\n" : "", static_cast<unsigned long>(values[i]));
    std::fprintf(f, "\n};\n\n");
}

} // namespace tables
