// The built-in site files, checked and turned into their TOML trees at build time
// (src/sites/tables/site_trees_gen.cpp), so that no run parses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "sites/site_file.h"

namespace shuhai {

struct BuiltInSiteFile {
    std::string_view path; // in the source tree, for errors
    toml::table (*tree)();
};

// In the order of the site table.
const std::vector<BuiltInSiteFile>& BuiltInSiteFiles();

// An example site of today (sites/examples), compiled in as its text: added sites that
// --demo shows, loaded as a user's file is.
struct ExampleSiteFile {
    std::string_view path;
    std::string_view text;
};
const std::vector<ExampleSiteFile>& ExampleSiteFiles();

// LoadSiteFile for a tree already read.
SiteFileResult LoadSiteTree(const toml::table& root, const std::string& origin, const BaseSiteLookup& findBase = {});

} // namespace shuhai
