// 小说阅读网: eleven fixed pages, the last holding two ranked lists.
#include "sites/site.h"

namespace shuhai {
namespace {

struct XsydList {
    std::string_view name;
    std::string_view path;
};

constexpr XsydList kLists[] = {
    {"新到小说", "/lastupdate.html"},   {"最近更新的出版小说", "/ch/21.html"},
    {"网站推荐小说", "/commendatc.html"}, {"小说排名", "/pop.html"},
    {"热门小说", "/hot.html"},          {"全本推荐", "/qbtj.html"},
    {"编辑推荐", "/bjtj.html"},         {"短篇推荐", "/dptj.html"},
    {"周排行榜", "/views/week.html"},   {"月排行榜", "/views/month.html"},
    {"周点击榜&总推荐榜", "/top.html"},
};

}  // namespace

Site XsydSite()
{
    Site site;
    site.page = 3;
    site.key = "xsyd";
    site.caption = Gbk("小说阅读网");
    site.folder = site.caption;
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXsyd", kLists[index].path); };
    return site;
}

}  // namespace shuhai
