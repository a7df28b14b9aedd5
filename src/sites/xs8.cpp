// 言情小说吧: five lists, one page of "/top.php" each; stored under the folder "小说吧".
#include "sites/site.h"

namespace shuhai {
namespace {

struct Xs8List {
    std::string_view name;
    std::string_view query;
};

constexpr Xs8List kLists[] = {
    {"总点击榜", "/top.php?k=hz"}, {"本站强推", "/top.php?k=recommend"}, {"周点击榜", "/top.php?k=hw"},
    {"月点击榜", "/top.php?k=hm"}, {"推荐排行", "/top.php?k=vote"},
};

}  // namespace

Site Xs8Site()
{
    Site site;
    site.page = 4;
    site.key = "xs8";
    site.caption = Gbk("言情小说吧");
    site.folder = Gbk("小说吧");
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXs8", kLists[index].query); };
    return site;
}

}  // namespace shuhai
