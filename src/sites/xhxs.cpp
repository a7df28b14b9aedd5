// 玄幻小说阅读网: a table site, "/" + key + "/1.html". The site's own keys are irregular
// (a misspelt "mouth", two keys of another site, a trailing slash); they are its real paths.
#include "sites/content_table.h"
#include "sites/site.h"

namespace shuhai {
namespace {

constexpr std::string_view kKeys[] = {
    "arttopallvisit",
    "arttopallvote",
    "arttopmonthvisit",
    "arttopmouthvote",
    "arttopweekvisit",
    "arttopweekvote",
    "arttoppostdate",
    "arttoplastupdate",
    "cwjtopauthorupdate",
    "cwjtopmasterupdate",
    "arttopgoodnum/",
    "arttopsize",
};

} // namespace

Site XhxsSite()
{
    Site site;
    site.page = 11;
    site.key = "xhxs";
    site.caption = Gbk("玄幻小说阅读网");
    site.folder = site.caption;
    site.lists = ContentTableLists();
    site.address = [](int index, const HostTable& hosts) {
        return HttpAddress(hosts, "HostXhxs", "/" + std::string(kKeys[index]) + "/1.html");
    };
    site.parse = [](std::string_view text, int) { return ParseXhxsPage(text); };
    return site;
}

} // namespace shuhai
