// The site-file loader: one TOML file describes one site (docs/site-files.md).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sites/site.h"

namespace shuhai {

struct SiteFileResult {
    std::optional<Site> site; // set when the file holds no error
    std::vector<std::string> errors; // each "origin:line:column: reason"
    std::string key; // the site key the file names, where it got that far
    // Where the values stand that the site table checks against the other sites:
    // "key", "folder" (the caption's place when the folder is the caption), "tab_sheet",
    // "splitter" and each declared host setting by its name; "line:column".
    std::vector<std::pair<std::string, std::string>> places;

    // The place of `what`, "1:1" when the file does not give it.
    std::string PlaceOf(std::string_view what) const;
};

// The site a file mends, by key (any case); nullptr when the key is a new site.
using BaseSiteLookup = std::function<const Site*(std::string_view key)>;

// Loads a site file's text. A file whose key `findBase` knows takes every [site] value,
// list and page it leaves out from that site. `origin` names the file in errors and
// becomes the site's source. Never throws for a bad file.
SiteFileResult LoadSiteFile(std::string_view text, const std::string& origin, const BaseSiteLookup& findBase = {});

// True when `name` may be one file or folder name: not empty, ".", "..", no "/", "\",
// NUL or other control bytes.
bool IsSafeFileName(std::string_view name);

} // namespace shuhai
