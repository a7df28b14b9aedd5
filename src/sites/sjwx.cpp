// 世纪文学: 12 rankings in 21 categories, one script with two query parameters.
#include "sites/site.h"

namespace shuhai {
namespace {

struct Ranking {
    std::string_view name;
    std::string_view sortKey;
};

constexpr Ranking kRankings[] = {
    {"总排行榜", "allvisit"},   {"月排行榜", "mouthvisit"},   {"周排行榜", "weekvisit"},
    {"总推荐榜", "allvote"},    {"月推荐榜", "mouthvote"},    {"周推荐榜", "weekvote"},
    {"最新入库", "postdate"},   {"最近更新", "lastupdate"},   {"原创更新", "authorupdate"},
    {"转载更新", "masterupdate"}, {"总收藏榜", "goodnum"},     {"字数排行", "size"},
};

// Index = the class number of the address.
constexpr std::string_view kCategories[] = {
    "所有分类", "武侠小说", "科幻小说", "仙侠奇侠", "玄幻小说", "修真系列", "网游动漫",
    "都市言情", "现代文学", "情爱文学", "恐怖灵异", "纪实传记", "魔幻小说", "军事历史",
    "校园乱弹", "畅销小说", "生活娱乐", "影视图书", "诗词散文", "财经职场", "其他文学",
};

constexpr int kRankingCount = std::size(kRankings);

}  // namespace

Site SjwxSite()
{
    Site site;
    site.page = 2;
    site.key = "sjwx";
    site.caption = Gbk("世纪文学");
    site.folder = site.caption;
    for (const auto category : kCategories)
        for (const auto& ranking : kRankings)
            site.lists.push_back(Gbk(std::string(ranking.name) + "_" + std::string(category)));
    site.address = [](int index, const HostTable& hosts) {
        const std::string query = "/modules/article/toplist.php?sort=" + std::string(kRankings[index % kRankingCount].sortKey) +
                                  "&class=" + std::to_string(index / kRankingCount);
        return HttpAddress(hosts, "HostSjwx", query);
    };
    return site;
}

}  // namespace shuhai
