// 快眼看书: three lists in UTF-8, each book a run of script values after "list".
#include "sites/site.h"

namespace shuhai {
namespace {

constexpr std::string_view kActions[] = {"UpdateBook", "TopWeekViewBook", "TopViewBook"};

}  // namespace

Site BookSkySite()
{
    Site site;
    site.page = 12;
    site.key = "BookSky";
    site.caption = Gbk("快眼看书");
    site.folder = site.caption;
    site.lists = GbkList({"最近更新", "本周排行", "总排行"});
    site.route = PageRoute::Utf8;
    site.address = [](int index, const HostTable& hosts) {
        return HttpAddress(hosts, "HostBookSky", "/More.aspx?Action=" + std::string(kActions[index]));
    };
    return site;
}

}  // namespace shuhai
