// The site table. A new site is one adapter source and one line here.
#include "sites/site_table.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace shuhai {

// Each adapter source defines its site's factory.
Site QidianSite();
Site SjwxSite();
Site XsydSite();
Site Xs8Site();
Site XstxSite();
Site Xs520Site();
Site CwjSite();
Site XxzwSite();
Site DwwxSite();
Site Wx79Site();
Site XhxsSite();
Site BookSkySite();

const std::vector<Site>& SiteTab()
{
    static const std::vector<Site> table = {
        QidianSite(),
        SjwxSite(),
        XsydSite(),
        Xs8Site(),
        XstxSite(),
        Xs520Site(),
        CwjSite(),
        XxzwSite(),
        DwwxSite(),
        Wx79Site(),
        XhxsSite(),
        BookSkySite(),
    };
    return table;
}

const Site* FindSite(std::string_view keyOrPage)
{
    const auto equalNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const Site& site : SiteTab())
        if (equalNoCase(site.key, keyOrPage) || std::to_string(site.page) == keyOrPage)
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

} // namespace shuhai
