// Outlines of loaded sites, and finding one by key or page.
#include "cli/site_outlines.h"

#include <algorithm>
#include <string>

#include "sites/site_table.h"

namespace shuhai::cli {

SiteOutline OutlineOf(const Site& site)
{
    return { site.page, site.key, site.caption, site.folder, site.lists.size(), site.source };
}

const SiteOutline* FindOutline(std::span<const SiteOutline> outlines, std::string_view keyOrPage)
{
    const auto it = std::find_if(outlines.begin(), outlines.end(), [keyOrPage](const SiteOutline& o) {
        return SameSiteKey(o.key, keyOrPage) || std::to_string(o.page) == keyOrPage;
    });
    return it == outlines.end() ? nullptr : &*it;
}

} // namespace shuhai::cli
