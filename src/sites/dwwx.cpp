// 多玩文学博客: one list on one fixed page, in UTF-8.
#include "sites/site.h"

namespace shuhai {

Site DwwxSite()
{
    Site site;
    site.page = 9;
    site.key = "dwwx";
    site.caption = Gbk("多玩文学博客");
    site.folder = site.caption;
    site.lists = GbkList({"网络人气"});
    site.route = PageRoute::Utf8;
    // Every list leads to the one page.
    site.address = [](int, const HostTable& hosts) { return HttpAddress(hosts, "HostDwwx", "/include/taxis/all_1.html"); };
    return site;
}

}  // namespace shuhai
