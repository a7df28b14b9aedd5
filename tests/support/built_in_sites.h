// The built-in sites, for the tests that read them and load no site files of their own.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "sites/site_table.h"

namespace shuhai::testing {

// Loaded once per test program and never changed, so the Site pointers stay valid.
inline const SiteRegistry& BuiltIns()
{
    static const SiteRegistry sites = LoadSites({});
    return sites;
}

// The built-in site with this key or page number; a test naming none is wrong itself.
inline const Site& BuiltInSite(std::string_view keyOrPage)
{
    const Site* site = BuiltIns().Find(keyOrPage);
    if (site == nullptr)
        throw std::logic_error("no built-in site " + std::string(keyOrPage));
    return *site;
}

} // namespace shuhai::testing
