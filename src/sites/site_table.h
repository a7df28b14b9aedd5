// The site table: the twelve site adapters in the order of their window tabs.
#pragma once

#include <string_view>
#include <vector>

#include "sites/site.h"

namespace shuhai {

// Pages 1 to 12, in page order.
const std::vector<Site>& SiteTab();

// The site with this key (case-insensitive) or page number "1" to "12"; nullptr if none.
const Site* FindSite(std::string_view keyOrPage);

// The site on window page `page`; nullptr for pages without a site (0 and 13).
const Site* SiteOnPage(int page);

} // namespace shuhai
