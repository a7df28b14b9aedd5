// The built-in site files, checked and turned into their TOML trees at build time
// (src/sites/tables/site_trees_gen.cpp), so that no run parses them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "sites/site_file.h"

namespace shuhai {

// One step of building a TOML tree: a table or an array opens (its values follow, up to
// its End), or a value. `key` names it in its table; in an array it is empty.
struct SiteTreeStep {
    enum Kind : uint8_t { Table, Array, End, String, Integer, Boolean };
    Kind kind;
    std::string_view key;
    std::string_view text = {}; // a String's
    int64_t number = 0; // an Integer's; a Boolean's 0 or 1
};

// The tree that `steps` build; they begin with the root's Table and end with its End.
toml::table BuildSiteTree(std::span<const SiteTreeStep> steps);

struct BuiltInSiteFile {
    std::string_view path; // in the source tree, for errors
    std::span<const SiteTreeStep> steps;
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
