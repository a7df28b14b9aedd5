// The sites as the verbs that only name them see them: page, key, caption, folder, number
// of lists and source. The built-in sites' are computed at build time from the loaded
// sites (src/cli/tables/site_outlines_gen.cpp), so that such a verb builds no site.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace shuhai {
struct Site;
}

namespace shuhai::cli {

struct SiteOutline {
    int page = 0;
    std::string_view key;
    std::string_view caption; // GBK
    std::string_view folder; // GBK
    size_t lists = 0; // how many
    std::string_view source; // "built-in" or the path of the site file
};

// The built-in sites' outlines, in page order: those of LoadSites({}).
std::span<const SiteOutline> BuiltInOutlines();

// The outline of a loaded site; it points into the site.
SiteOutline OutlineOf(const Site& site);

// The outline with this key (case-insensitive) or page number; nullptr if none.
const SiteOutline* FindOutline(std::span<const SiteOutline> outlines, std::string_view keyOrPage);

} // namespace shuhai::cli
