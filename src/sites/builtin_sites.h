// The text of the built-in and example site files, compiled into the program from sites/.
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

// The example sites of today (sites/examples): added sites that --demo shows.
const std::vector<BuiltInSiteFile>& ExampleSiteFiles();

} // namespace shuhai
