// 起点中文网: 32 lists on two hosts, fetched through the page file.
#include "sites/site.h"

namespace shuhai {
namespace {

struct QidianList {
    std::string_view name;
    std::string_view host;  // host setting
    bool www;               // "www." before the host
    std::string_view path;
};

constexpr QidianList kLists[] = {
    {"书友推荐榜", "HostQidian", false, "/Book/BookStore.aspx?Type=Cmd&F=W"},
    {"书友点击榜", "HostQidian", false, "/Book/BookStore.aspx?Type=Hit&F=W"},
    {"总收藏榜", "HostQidian", false, "/Book/BookStore.aspx?Type=0&ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=9&P=All"},
    {"新书周榜", "HostQidian", false, "/Book/BookPotentialList.aspx?Type=Book"},
    {"新人周榜", "HostQidian", false, "/Book/BookPotentialList.aspx?Type=Author"},
    {"VIP更新榜", "HostQidian", false, "/Book/VipBookUpdateList.aspx"},
    {"女频周点榜", "HostQidianWomen", false, "/MMWeb//TopTen.aspx?type=3"},
    {"女频周推榜", "HostQidianWomen", false, "/MMWeb//TopTen.aspx?type=6"},
    {"玄幻奇幻榜", "HostQidian", true, "/Book/BookSortList.aspx?Type=Hit&ChannelId=1&F=W"},
    {"武侠仙侠榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=2&F=W"},
    {"都市言情榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=3&F=W"},
    {"历史军事榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=4&F=W"},
    {"游戏竞技榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=5&F=W"},
    {"科幻灵异榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=6&F=W"},
    {"专题收录榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=speccol"},
    {"总点击榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=1&P=All"},
    {"总推荐榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=3&P=All"},
    {"月点击榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=2&P=All"},
    {"月推荐榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=4&P=All"},
    {"周点击榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=7&P=All"},
    {"周推荐榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=8&P=All"},
    {"总字数榜", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=5&P=All"},
    {"入站时间", "HostQidian", false, "/Book/BookStore.aspx?ChannelId=-1&SubCategoryId=-1&PageIndex=1&OrderId=6&P=All"},
    {"女频PK榜", "HostQidianWomen", false, "/MMWeb/PKList.aspx"},
    {"女频月票榜", "HostQidianWomen", false, "/MMWeb//MMBookSortList.aspx?Type=MV"},
    {"图书频道周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=10&F=W"},
    {"图书频道周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=10&F=W"},
    {"同人周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=8&F=W"},
    {"同人周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=8&F=W"},
    {"出版周点榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Hit&ChannelId=30&F=W"},
    {"出版周推榜", "HostQidian", false, "/Book/BookSortList.aspx?Type=Cmd&ChannelId=30&F=W"},
    {"全本回顾榜", "HostQidian", false, "/Book/BookStore.aspx?Type=1"},
};

}  // namespace

Site QidianSite()
{
    Site site;
    site.page = 1;
    site.key = "qidian";
    site.caption = Gbk("起点中文网");
    site.folder = site.caption;
    for (const auto& list : kLists)
        site.lists.push_back(Gbk(list.name));
    site.route = PageRoute::PageFile;
    site.address = [](int index, const HostTable& hosts) {
        const QidianList& list = kLists[index];
        return "http://" + std::string(list.www ? "www." : "") + hosts.Get(list.host) + std::string(list.path);
    };
    return site;
}

}  // namespace shuhai
