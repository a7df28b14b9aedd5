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

// Where a key or a string stands in its file's text.
struct SiteTreeText {
    uint32_t at = 0;
    uint32_t size = 0;
};

// One step of building a TOML tree: a table or an array opens (its values follow, up to
// its End), or a value. `key` names it in its table; in an array it is empty. The steps
// hold places in the file's text rather than pointers, so that the tables need no
// relocation when the program starts.
struct SiteTreeStep {
    enum Kind : uint8_t { Table, Array, End, String, Integer, Boolean };
    Kind kind;
    SiteTreeText key;
    SiteTreeText text = {}; // a String's
    int64_t number = 0; // an Integer's; a Boolean's 0 or 1
};

struct BuiltInSiteFile {
    std::string_view path; // in the source tree, for errors
    std::string_view text; // every key and string its steps name
    std::span<const SiteTreeStep> steps; // they begin with the root's Table and end with its End
};

// The tree that the file's steps build.
toml::table BuildSiteTree(const BuiltInSiteFile& file);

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
