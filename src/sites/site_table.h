// The site registry: the built-in sites and the site files a user adds, in the order of
// their window pages. The only place that knows the sites.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sites/site.h"
#include "sites/site_file.h"

namespace shuhai {

// The sites of one run, loaded once at start-up and handed to whatever needs them.
struct SiteRegistry {
    std::vector<Site> sites; // page order; page = position + 1
    std::vector<std::string> skipped; // one line a skipped file: "file:line:column: reason"
    // The keys of the sites the skipped files named, where the file got that far.
    std::vector<std::string> skippedKeys;

    // The site with this key (case-insensitive) or page number; nullptr if none.
    const Site* Find(std::string_view keyOrPage) const;
    // The site on window page `page`; nullptr for pages without a site.
    const Site* OnPage(int page) const;
    // Every host setting with its default: the program's own and those of the sites.
    HostSettings HostDefaults() const;
    HostTable DefaultHosts() const { return HostTable(HostDefaults()); }
};

// The built-in sites, then the site files (*.toml) of each folder in turn: a file whose
// key is a site's replaces it in place, a new key adds a site at the end. A bad file is
// skipped and named; a folder that does not exist holds no files. `withExamples` adds
// the example sites (--demo) after the built-in ones, before the folders' files.
SiteRegistry LoadSites(const std::vector<std::string>& folders, bool withExamples = false);

// Only the built-in sites at these positions of the site table, each on its page: what
// LoadSites gives for them when no folder holds a site file, for a run that needs no
// other site.
SiteRegistry LoadBuiltInSites(const std::set<size_t>& positions);

// Whether one of `folders` holds a site file (*.toml) for LoadSites to read.
bool HoldSiteFiles(const std::vector<std::string>& folders);

// The text of a site file: a regular file (a link to one too) of at most 1 MB. Throws
// FileError saying what the path is instead.
std::string ReadSiteFile(const std::string& path);

// Why the site of a loaded file cannot join `sites`: its folder, window names or host
// settings are the program's or another site's. Empty when it fits, else
// "file:line:column: reason" at the value that clashes.
std::string ClashWithSites(const std::vector<Site>& sites, const SiteFileResult& result);

// Why `folder`, given as a folder of site files, is none; empty when it is one.
std::string SitesFolderProblem(const std::string& folder);

// The folders of site files of a run: DataRoot's "sites", then `extraFolder` when given.
std::vector<std::string> SiteFolders(const std::string& dataRoot, const std::string& extraFolder);

// Site keys match in any case.
bool SameSiteKey(std::string_view a, std::string_view b);

} // namespace shuhai
