// Fuzz target: one site's parser on any fetched body, through ParseBody, the route of
// `shuhai-cli parse`. Linked once a site with that site's key (fuzz_site.cpp); the first
// input byte chooses the list, and with it the parse mode, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "scan/entry.h"
#include "sites/refresh.h"
#include "sites/site_table.h"

// The key of the site this target is linked for.
extern const char kFuzzSite[];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    static const SiteRegistry builtIns = LoadSites({});
    static const Site* const site = builtIns.Find(kFuzzSite);
    FUZZ_CHECK(site != nullptr);
    if (size == 0)
        return 0;
    const int index = data[0] % static_cast<int>(site->lists.size());
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    const BookList entries = ParseBody(*site, index, body);

    // "没有" is the whole list when it is there at all.
    for (const std::string& entry : entries)
        if (entry == kNoneEntry)
            FUZZ_CHECK(entries.size() == 1);
    // Every row starts at a row marker beyond the one before, so a page of n bytes
    // can never give more than n entries, whatever its markers do.
    const size_t textSize = PageText(*site, body).size();
    FUZZ_CHECK(entries.size() <= textSize + 1);
    return 0;
}
