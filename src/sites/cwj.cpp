// 翠微居: a table site, "/" + key + "/0/1.htm".
#include "sites/content_table.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// Fills in a Site for a table of ranking lists: a list's index picks a key here, the key becomes
// the page path, and the shared content-table parser reads the page. Index 0 gives
// /cwjtopallvisit/0/1.htm; callers must keep the index within 0 to 11.
constexpr std::string_view kKeys[] = {
    "cwjtopallvisit",
    "cwjtopallvote",
    "cwjtopmonthvisit",
    "cwjtopmonthvote",
    "cwjtopweekvisit",
    "cwjtopweekvote",
    "cwjtoppostdate",
    "cwjtoplastupdate",
    "cwjtopauthorupdate",
    "cwjtopmasterupdate",
    "cwjtopgoodnum",
    "cwjtopsize",
};

} // namespace

Site CwjSite()
{
    Site site;
    site.page = 7;
    site.key = "cwj";
    site.caption = Gbk("翠微居");
    site.folder = site.caption;
    site.lists = ContentTableLists();
    site.address = [](int index, const HostTable& hosts) {
        return HttpAddress(hosts, "HostCwj", "/" + std::string(kKeys[index]) + "/0/1.htm");
    };
    site.parse = [](std::string_view text, int) { return ParseContentTablePage(text); };
    return site;
}

} // namespace shuhai
