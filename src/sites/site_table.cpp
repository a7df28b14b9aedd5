// The site table, loaded from the built-in site files and the user's site folders.
#include "sites/site_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "scan/files.h"
#include "sites/builtin_sites.h"
#include "sites/site_file.h"

namespace shuhai {
namespace {

// A site file is small; a larger one is not read.
constexpr std::uintmax_t kMaxSiteFileSize = 1 << 20;

Site* SiteWithKey(std::vector<Site>& sites, std::string_view key)
{
    const auto it = std::find_if(sites.begin(), sites.end(), [key](const Site& s) { return SameSiteKey(s.key, key); });
    return it == sites.end() ? nullptr : &*it;
}

// What a new or mended site may not share with the other sites: its folder and the
// host settings it declares. Empty when it fits.
std::string Clash(const std::vector<Site>& sites, const Site& site)
{
    // The page file and the site files have their own folders.
    for (const std::string_view own : { "tmp", "sites" })
        if (site.folder == own)
            return "the folder " + std::string(own) + " is the program's own";
    // The forum and search pages keep their names.
    for (const std::string_view page : { "TabSheet1", "TabSheet14" })
        if (site.tabSheetName == page)
            return "the tab sheet name " + std::string(page) + " is the window's own";
    for (const auto& [name, value] : site.hosts)
        for (const auto& [own, ownValue] : ProgramHosts())
            if (name == own)
                return "the host setting " + name + " is the program's own";
    for (const Site& other : sites) {
        if (SameSiteKey(other.key, site.key))
            continue;
        if (other.folder == site.folder)
            return "the folder is also the folder of site " + other.key;
        if ((!site.tabSheetName.empty() && other.tabSheetName == site.tabSheetName)
            || (!site.splitterName.empty() && other.splitterName == site.splitterName))
            return "the window's object names are also those of site " + other.key;
        for (const auto& [name, value] : site.hosts)
            for (const auto& [otherName, otherValue] : other.hosts)
                if (name == otherName)
                    return "the host setting " + name + " is declared by site " + other.key;
    }
    return {};
}

// The window's object names of an added site, built from its key.
void NameWindowPage(Site& site)
{
    if (site.tabSheetName.empty())
        site.tabSheetName = "TabSheet_" + site.key;
    if (site.splitterName.empty())
        site.splitterName = "Splitter_" + site.key;
}

std::vector<std::filesystem::path> SiteFilesIn(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".toml" && entry.is_regular_file(error))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void LoadFolder(SiteRegistry& registry, const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> keysHere; // key, file
    for (const auto& path : SiteFilesIn(folder)) {
        const std::string origin = path.string();
        const auto skip = [&](const std::string& line, const std::string& key) {
            registry.skipped.push_back(line);
            if (!key.empty())
                registry.skippedKeys.push_back(key);
        };
        std::error_code error;
        if (std::filesystem::file_size(path, error) > kMaxSiteFileSize) {
            skip(origin + ":1:1: the file is larger than 1 MB", {});
            continue;
        }
        std::string text;
        try {
            text = ReadWholeFile(origin);
        } catch (const FileError& e) {
            skip(origin + ":1:1: " + e.what(), {});
            continue;
        }
        SiteFileResult result = LoadSiteFile(
            text, origin, [&registry](std::string_view key) { return SiteWithKey(registry.sites, key); });
        if (!result.site) {
            registry.skipped.insert(registry.skipped.end(), result.errors.begin(), result.errors.end());
            if (!result.key.empty())
                registry.skippedKeys.push_back(result.key);
            continue;
        }
        Site& site = *result.site;
        const auto twin = std::find_if(
            keysHere.begin(), keysHere.end(), [&site](const auto& k) { return SameSiteKey(k.first, site.key); });
        if (twin != keysHere.end()) {
            skip(origin + ":1:1: the site key " + site.key + " is also the key of " + twin->second, site.key);
            continue;
        }
        if (const std::string clash = Clash(registry.sites, site); !clash.empty()) {
            skip(origin + ":1:1: " + clash, site.key);
            continue;
        }
        keysHere.emplace_back(site.key, origin);
        NameWindowPage(site);
        if (Site* replaced = SiteWithKey(registry.sites, site.key))
            *replaced = std::move(site);
        else
            registry.sites.push_back(std::move(site));
    }
}

SiteRegistry BuiltInSites()
{
    SiteRegistry registry;
    for (const BuiltInSiteFile& file : BuiltInSiteFiles()) {
        SiteFileResult result = LoadSiteTree(file.tree(), std::string(file.path));
        if (!result.site)
            throw std::logic_error("a built-in site file is bad: " + result.errors.front());
        result.site->source = std::string(kBuiltInSource);
        registry.sites.push_back(std::move(*result.site));
    }
    return registry;
}

std::unique_ptr<SiteRegistry>& Current()
{
    static std::unique_ptr<SiteRegistry> current;
    return current;
}

} // namespace

SiteRegistry LoadSites(const std::vector<std::string>& folders)
{
    SiteRegistry registry = BuiltInSites();
    for (const std::string& folder : folders)
        LoadFolder(registry, folder);
    for (size_t i = 0; i < registry.sites.size(); ++i)
        registry.sites[i].page = static_cast<int>(i) + 1;
    return registry;
}

std::vector<std::string> SiteFolders(const std::string& dataRoot, const std::string& extraFolder)
{
    std::vector<std::string> folders { dataRoot + "sites" };
    if (!extraFolder.empty())
        folders.push_back(extraFolder);
    return folders;
}

void UseSites(SiteRegistry registry)
{
    // A table given before stays alive: a Site a caller still holds remains valid.
    static std::vector<std::unique_ptr<SiteRegistry>> earlier;
    if (Current())
        earlier.push_back(std::move(Current()));
    Current() = std::make_unique<SiteRegistry>(std::move(registry));
}

const SiteRegistry& Sites()
{
    if (!Current())
        UseSites(LoadSites({}));
    return *Current();
}

const std::vector<Site>& SiteTab()
{
    return Sites().sites;
}

bool SameSiteKey(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

const Site* FindSite(std::string_view keyOrPage)
{
    for (const Site& site : SiteTab())
        if (SameSiteKey(site.key, keyOrPage) || std::to_string(site.page) == keyOrPage)
            return &site;
    return nullptr;
}

const Site* SiteOnPage(int page)
{
    for (const Site& site : SiteTab())
        if (site.page == page)
            return &site;
    return nullptr;
}

HostSettings HostDefaults()
{
    const HostSettings& own = ProgramHosts();
    HostSettings settings(own.begin(), own.begin() + kHostsBeforeSites);
    for (const Site& site : SiteTab())
        settings.insert(settings.end(), site.hosts.begin(), site.hosts.end());
    settings.insert(settings.end(), own.begin() + kHostsBeforeSites, own.end());
    return settings;
}

HostTable DefaultHosts()
{
    return HostTable(HostDefaults());
}

} // namespace shuhai
