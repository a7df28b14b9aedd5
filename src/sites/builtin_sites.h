// The text of the built-in site files, compiled into the program from sites/*.toml.
#pragma once

#include <string_view>
#include <vector>

namespace shuhai {

struct BuiltInSiteFile {
    std::string_view path; // in the source tree, for errors
    std::string_view text;
};

// In the order of the site table.
const std::vector<BuiltInSiteFile>& BuiltInSiteFiles();

} // namespace shuhai
