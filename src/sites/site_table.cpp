// The site registry, loaded from the built-in site files and the user's site folders.
#include "sites/site_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "scan/files.h"
#include "sites/builtin_sites.h"
#include "sites/site_file.h"

namespace shuhai {
namespace {

// A site file is small; a larger one is not read.
constexpr std::uintmax_t kMaxSiteFileSize = 1 << 20;

// Looks the site up in the caller's own vector, so the pointer holds only until the vector next
// grows. LoadFiles uses it at once, to overwrite the site or, on nullptr, to append.
Site* SiteWithKey(std::vector<Site>& sites, std::string_view key)
{
    const auto it = std::find_if(sites.begin(), sites.end(), [key](const Site& s) { return SameSiteKey(s.key, key); });
    return it == sites.end() ? nullptr : &*it;
}

// What a new or mended site shares with the program or another site, which it may not:
// its folder, window names and host settings. Gives the value that clashes (as the
// file's places name it) and why; an empty reason when the site fits.
struct Clash {
    std::string what;
    std::string reason;
};

// Gives the first clash alone, in a fixed order: the page names and host settings of the program,
// then the other sites in page order, each by folder, tab sheet, splitter and hosts.
// ClashWithSites fills in the default window names before it calls this, so generated names are
// checked like given ones.
Clash FindClash(const std::vector<Site>& sites, const Site& site)
{
    // The forum and search pages keep their names.
    for (const std::string_view page : { "TabSheet1", "TabSheet14" })
        if (site.tabSheetName == page)
            return { "tab_sheet", "the tab sheet name " + std::string(page) + " is the window's own" };
    // Tested for a mended site as well, before its own entry is passed over below.
    for (const auto& [name, value] : site.hosts)
        for (const auto& [own, ownValue] : ProgramHosts())
            if (name == own)
                return { name, "the host setting " + name + " is the program's own" };
    for (const Site& other : sites) {
        // The entry with the same key is the one this site would replace, so sharing a folder,
        // names or hosts with it is no clash.
        if (SameSiteKey(other.key, site.key))
            continue;
        if (other.folder == site.folder)
            return { "folder", "the folder is also the folder of site " + other.key };
        // An empty name is no name: two sites without one do not clash. Built-in sites do not pass
        // through NameWindowPage, so theirs may be empty here.
        if (!site.tabSheetName.empty() && other.tabSheetName == site.tabSheetName)
            return { "tab_sheet", "the window's object names are also those of site " + other.key };
        if (!site.splitterName.empty() && other.splitterName == site.splitterName)
            return { "splitter", "the window's object names are also those of site " + other.key };
        for (const auto& [name, value] : site.hosts)
            for (const auto& [otherName, otherValue] : other.hosts)
                if (name == otherName)
                    return { name, "the host setting " + name + " is declared by site " + other.key };
    }
    return {};
}

// The window's object names of an added site, built from its key.
void NameWindowPage(Site& site)
{
    // Only an empty name is filled in, so a name given by the file or taken over from the mended
    // site stays. For the key "abc" the two defaults are "TabSheet_abc" and "Splitter_abc".
    if (site.tabSheetName.empty())
        site.tabSheetName = "TabSheet_" + site.key;
    if (site.splitterName.empty())
        site.splitterName = "Splitter_" + site.key;
}

// Why a *.toml entry of a sites folder is no site file to read; empty for a regular file.
std::string NotARegularFile(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status looks at the link itself and status at what it leads to; both are needed to
    // tell a dangling link from a path that is missing altogether. The second call overwrites
    // `error`, so the tests below see the outcome for the target.
    const fs::file_status link = fs::symlink_status(path, error);
    const fs::file_status target = fs::status(path, error);
    if (error == std::errc::too_many_symbolic_link_levels)
        return "a symbolic link that loops, not a site file";
    // Comes before the general error test, since a missing target may set `error` too and would
    // then get the vaguer message.
    if (fs::is_symlink(link) && target.type() == fs::file_type::not_found)
        return "a symbolic link to nothing, not a site file";
    if (error)
        return "cannot be read: " + error.message();
    switch (target.type()) {
    case fs::file_type::regular:
        return {};
    case fs::file_type::directory:
        return "a folder, not a site file";
    case fs::file_type::fifo:
        return "a FIFO, not a site file";
    default:
        return "not a regular file, not a site file";
    }
}

// The *.toml entries of a folder in name order, whatever their kind.
std::vector<std::filesystem::path> SiteFilesIn(const std::string& folder)
{
    // A folder that is missing or can't be opened yields an empty list, because the iterator then
    // starts at its end. The sort matters because directory order is unspecified and LoadFiles
    // keeps the earlier of two files that clash.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".toml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A file of a sites folder: what it gives, or why it was not read.
struct FolderFile {
    // Stands at the front of the error lines; for a file of a folder it is also the path that is
    // opened.
    std::string origin;
    SiteFileResult result;
};

// Reads the whole folder before LoadFiles changes the registry. `findBase` therefore sees the
// sites of the built-in table and of earlier folders, not those of this folder, and the pointers
// it hands out stay good while the files load.
std::vector<FolderFile> ReadFolder(const SiteRegistry& registry, const std::string& folder)
{
    std::vector<FolderFile> files;
    const auto findBase = [&registry](std::string_view key) -> const Site* {
        const auto it = std::find_if(
            registry.sites.begin(), registry.sites.end(), [key](const Site& s) { return SameSiteKey(s.key, key); });
        return it == registry.sites.end() ? nullptr : &*it;
    };
    for (const auto& path : SiteFilesIn(folder)) {
        FolderFile file { path.string(), {} };
        try {
            file.result = LoadSiteFile(ReadSiteFile(file.origin), file.origin, findBase);
        } catch (const FileError& e) {
            // An unreadable file becomes a result without site or key, its one error placed at
            // 1:1, so that LoadFiles reports it like a file with bad contents.
            file.result.errors.push_back(file.origin + ":1:1: " + e.what());
        }
        files.push_back(std::move(file));
    }
    return files;
}

// The other files of the folder that name the same site key.
std::vector<std::string> TwinsOf(const std::vector<FolderFile>& files, const FolderFile& file)
{
    // `file` must be an element of `files`, as it is told from its twins by address. A file with
    // errors counts as a twin too, once its key was read.
    std::vector<std::string> twins;
    for (const FolderFile& other : files)
        if (&other != &file && !file.result.key.empty() && SameSiteKey(other.result.key, file.result.key))
            twins.push_back(other.origin);
    return twins;
}

// Adds or mends the sites of `files`, the files of one folder.
void LoadFiles(SiteRegistry& registry, const std::vector<FolderFile>& files)
{
    for (const FolderFile& file : files) {
        const SiteFileResult& result = file.result;
        // The key is noted beside the error lines, where known, so that skippedKeys can tell which
        // sites are affected.
        const auto skip = [&](const std::vector<std::string>& lines) {
            registry.skipped.insert(registry.skipped.end(), lines.begin(), lines.end());
            if (!result.key.empty())
                registry.skippedKeys.push_back(result.key);
        };
        if (!result.site) {
            skip(result.errors);
            continue;
        }
        // Two files of one folder that name one site: neither is known to be the one meant.
        if (const std::vector<std::string> twins = TwinsOf(files, file); !twins.empty()) {
            // Each twin finds the other when its turn comes, so with "abc" in one file and "ABC"
            // in another both are skipped and each line names the other file.
            std::string others;
            for (const std::string& twin : twins)
                others += (others.empty() ? "" : ", ") + twin;
            skip({ file.origin + ":" + result.PlaceOf("key") + ": the site key " + result.key + " is also the key of "
                + others });
            continue;
        }
        // Compares with the registry as the earlier files of this folder have left it: of two new
        // sites that share a folder, the first in name order joins and the second is skipped.
        if (const std::string clash = ClashWithSites(registry.sites, result); !clash.empty()) {
            skip({ clash });
            continue;
        }
        Site site = *result.site;
        NameWindowPage(site);
        // Replacing in place keeps the site's position, and with it the page number LoadSites
        // gives it.
        if (Site* replaced = SiteWithKey(registry.sites, site.key))
            *replaced = std::move(site);
        else
            registry.sites.push_back(std::move(site));
    }
}

void LoadFolder(SiteRegistry& registry, const std::string& folder)
{
    LoadFiles(registry, ReadFolder(registry, folder));
}

// The example sites of today, added as a folder of site files would add them.
void LoadExamples(SiteRegistry& registry)
{
    // Loaded without a base lookup, so an example site takes no values from a built-in one.
    std::vector<FolderFile> files;
    for (const ExampleSiteFile& file : ExampleSiteFiles())
        files.push_back(FolderFile { std::string(file.path), LoadSiteFile(file.text, std::string(file.path)) });
    LoadFiles(registry, files);
}

// Starts from the ready-made tree, not from TOML text. An error here throws instead of being
// listed as skipped. The path serves as origin while loading, then the source is set to the
// built-in mark.
Site BuiltInSite(const BuiltInSiteFile& file)
{
    SiteFileResult result = LoadSiteTree(BuildSiteTree(file), std::string(file.path));
    if (!result.site)
        throw std::logic_error("a built-in site file is bad: " + result.errors.front());
    result.site->source = std::string(kBuiltInSource);
    return std::move(*result.site);
}

SiteRegistry BuiltInSites()
{
    SiteRegistry registry;
    for (const BuiltInSiteFile& file : BuiltInSiteFiles())
        registry.sites.push_back(BuiltInSite(file));
    return registry;
}

} // namespace

// The kind of file is checked before anything is opened, since opening a FIFO could block. A file
// of exactly 1048576 bytes still passes the size check.
std::string ReadSiteFile(const std::string& path)
{
    if (const std::string problem = NotARegularFile(path); !problem.empty())
        throw FileError(problem);
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kMaxSiteFileSize)
        throw FileError("the file is larger than 1 MB");
    return ReadRegularFile(path, kMaxSiteFileSize);
}

// Needs a result that holds a site. The default names go into a copy, so the result stays as
// loaded; where such a default clashes, the place is "1:1", as the file gives none.
std::string ClashWithSites(const std::vector<Site>& sites, const SiteFileResult& result)
{
    Site site = *result.site;
    NameWindowPage(site);
    const Clash clash = FindClash(sites, site);
    if (clash.reason.empty())
        return {};
    return site.source + ":" + result.PlaceOf(clash.what) + ": " + clash.reason;
}

std::string SitesFolderProblem(const std::string& folder)
{
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    // Tested before `error`, which a missing folder may set as well.
    if (status.type() == std::filesystem::file_type::not_found)
        return "the sites folder " + folder + " does not exist";
    if (error)
        return "the sites folder " + folder + " cannot be read: " + error.message();
    if (!std::filesystem::is_directory(status))
        return folder + " is not a folder of site files";
    return {};
}

SiteRegistry LoadSites(const std::vector<std::string>& folders, bool withExamples)
{
    SiteRegistry registry = BuiltInSites();
    if (withExamples)
        LoadExamples(registry);
    for (const std::string& folder : folders)
        LoadFolder(registry, folder);
    // Pages are numbered last, when no site can be added any more; numbers set while loading are
    // overwritten. The first site gets page 1.
    for (size_t i = 0; i < registry.sites.size(); ++i)
        registry.sites[i].page = static_cast<int>(i) + 1;
    return registry;
}

// The set runs in ascending order, so the sites come out in page order, but with gaps: for
// position 4 alone, the site at index 0 has page 5. Look sites up by their page, not by index. A
// position outside the table makes at() throw.
SiteRegistry LoadBuiltInSites(const std::set<size_t>& positions)
{
    SiteRegistry registry;
    for (const size_t at : positions) {
        registry.sites.push_back(BuiltInSite(BuiltInSiteFiles().at(at)));
        registry.sites.back().page = static_cast<int>(at) + 1;
    }
    return registry;
}

// Counts entries by extension alone, so a folder whose *.toml files would all be skipped still
// gives true.
bool HoldSiteFiles(const std::vector<std::string>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [](const std::string& f) { return !SiteFilesIn(f).empty(); });
}

std::vector<std::string> SiteFolders(const std::string& dataRoot, const std::string& extraFolder)
{
    // The root is joined as it stands and must end in a separator: "data/" gives "data/sites". The
    // extra folder comes last, so its files can replace sites of the first.
    std::vector<std::string> folders { dataRoot + "sites" };
    if (!extraFolder.empty())
        folders.push_back(extraFolder);
    return folders;
}

bool SameSiteKey(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many bytes of `b` as `a` has. The
    // casts keep bytes above 0x7F from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

const Site* SiteRegistry::Find(std::string_view keyOrPage) const
{
    // The first site that matches in either way wins. Page numbers match as text, so "3" finds
    // page 3 but "03" does not.
    for (const Site& site : sites)
        if (SameSiteKey(site.key, keyOrPage) || std::to_string(site.page) == keyOrPage)
            return &site;
    return nullptr;
}

const Site* SiteRegistry::OnPage(int page) const
{
    for (const Site& site : sites)
        if (site.page == page)
            return &site;
    return nullptr;
}

HostSettings SiteRegistry::HostDefaults() const
{
    // The sites' settings go between the program's first kHostsBeforeSites settings and the rest;
    // the program's list must hold at least that many.
    const HostSettings& own = ProgramHosts();
    HostSettings settings(own.begin(), own.begin() + kHostsBeforeSites);
    for (const Site& site : sites)
        settings.insert(settings.end(), site.hosts.begin(), site.hosts.end());
    settings.insert(settings.end(), own.begin() + kHostsBeforeSites, own.end());
    return settings;
}

} // namespace shuhai
