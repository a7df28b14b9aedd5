// Fuzz target of the site-file loader: a site file, a NUL byte, then a page. The file is
// loaded as a user's file (a key of a built-in site mends it); when it loads, the page
// is parsed with every list of it, through the same entry as shuhai-cli parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "sites/refresh.h"
#include "sites/site_file.h"
#include "sites/site_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    const std::string page(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

    static const SiteRegistry builtIns = LoadSites({});
    const SiteFileResult result
        = LoadSiteFile(text, "fuzz.toml", [](std::string_view key) { return builtIns.Find(key); });
    // A file loads, or it says why.
    FUZZ_CHECK(result.site.has_value() != !result.errors.empty());
    if (!result.site)
        return 0;
    const Site& site = *result.site;
    FUZZ_CHECK(!site.lists.empty() && site.lists.size() == site.sources.size());
    const HostTable hosts = builtIns.DefaultHosts();
    for (size_t index = 0; index < site.lists.size() && index < 4; ++index) {
        const BookList entries = ParseBody(site, static_cast<int>(index), page);
        for (const std::string& entry : entries)
            if (entry == kNoneEntry)
                FUZZ_CHECK(entries.size() == 1);
        FUZZ_CHECK(entries.size() <= PageText(site, page).size() + 1);
    }
    return 0;
}
