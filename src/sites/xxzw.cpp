// 星星中文: a table site, "/files/article/" + key + "/0/1.htm".
#include "sites/content_table.h"
#include "sites/site.h"

namespace shuhai {
namespace {

// Describes one table site: the list index picks a key, the key becomes part of the page path, and
// the shared content-table parser reads the page that comes back. The keys must therefore stand in
// the order of ContentTableLists().
constexpr std::string_view kKeys[] = {
    "topallvisit",
    "topallvote",
    "topmonthvisit",
    "topmonthvote",
    "topweekvisit",
    "topweekvote",
    "toppostdate",
    "toplastupdate",
    "topauthorupdate",
    "topmasterupdate",
    "topgoodnum",
    "topsize",
};

} // namespace

Site XxzwSite()
{
    Site site;
    site.page = 8;
    site.key = "xxzw";
    site.caption = Gbk("星星中文");
    site.folder = site.caption;
    site.lists = ContentTableLists();
    site.address = [](int index, const HostTable& hosts) {
        // Index 0 gives "/files/article/topallvisit/0/1.htm".
        return HttpAddress(hosts, "HostXxzw", "/files/article/" + std::string(kKeys[index]) + "/0/1.htm");
    };
    site.parse = [](std::string_view text, int) { return ParseContentTablePage(text); };
    return site;
}

} // namespace shuhai
