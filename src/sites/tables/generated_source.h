// What the build-time tools that write C++ sources share: string literals of any bytes,
// and writing a source only when it changed.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace shuhai::generated {

// A C++ string literal of the bytes, every byte outside plain ASCII as an octal escape
// (which, unlike a hex one, cannot run on into the next character).
inline std::string Literal(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", u);
            out += escaped;
        }
    }
    return out + '"';
}

// Writes `text` to `path` unless the file holds it already, so that what includes or
// compiles it is not rebuilt. False when it cannot be written.
inline bool WriteIfChanged(const std::string& path, const std::string& text)
{
    std::ifstream old(path, std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == text)
        return true;
    std::ofstream written(path, std::ios::binary);
    written << text;
    return static_cast<bool>(written);
}

} // namespace shuhai::generated
