// Damage inside a database file that opening it does not meet: noise over the pages
// after the first one, which holds the schema.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace shuhai::testing {

inline void NoiseAfterFirstPage(const std::string& path, std::streamoff length)
{
    const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 + 8);
    file << std::string(static_cast<size_t>(std::min(length, size - 4096 - 8)), '\x5A');
}

} // namespace shuhai::testing
