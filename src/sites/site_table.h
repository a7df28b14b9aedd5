// The site table: the built-in sites and the site files a user adds, in the order of
// their window pages. The only place that knows the sites.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sites/site.h"

namespace shuhai {

struct SiteRegistry {
    std::vector<Site> sites; // page order; page = position + 1
    std::vector<std::string> skipped; // one line a skipped file: "file:line:column: reason"
    // The keys of the sites the skipped files named, where the file got that far.
    std::vector<std::string> skippedKeys;
};

// The built-in sites, then the site files (*.toml) of each folder in turn: a file whose
// key is a site's replaces it in place, a new key adds a site at the end. A bad file is
// skipped and named; a folder that does not exist holds no files.
SiteRegistry LoadSites(const std::vector<std::string>& folders);

// The folders of site files of a run: DataRoot's "sites", then `extraFolder` when given.
std::vector<std::string> SiteFolders(const std::string& dataRoot, const std::string& extraFolder);

// Makes `registry` the program's site table (at start-up, before any site is used).
void UseSites(SiteRegistry registry);

// The program's site table: the built-in sites unless UseSites gave another.
const std::vector<Site>& SiteTab();
const SiteRegistry& Sites();

// Site keys match in any case.
bool SameSiteKey(std::string_view a, std::string_view b);

// The site with this key (case-insensitive) or page number; nullptr if none.
const Site* FindSite(std::string_view keyOrPage);

// The site on window page `page`; nullptr for pages without a site.
const Site* SiteOnPage(int page);

// Every host setting with its default: the program's own and those of the sites.
HostSettings HostDefaults();
HostTable DefaultHosts();

} // namespace shuhai
