// 小说天下: three kinds of ranking, each over all books and nine categories.
#include "sites/site.h"

namespace shuhai {
namespace {

struct Kind {
    std::string_view name;  // ends the list name
    std::string_view word;  // in the page name
};

constexpr Kind kKinds[] = {{"点击榜", "click"}, {"推荐榜", "vote"}, {"更新榜", "posttime"}};

// Position 0 is all books; 1 to 9 are the categories 950 to 958.
constexpr std::string_view kCategories[] = {
    "总", "玄幻小说", "修真小说", "架空历史", "体育小说", "网游小说", "都市小说", "言情小说", "武侠小说", "科幻小说",
};

constexpr int kPerKind = std::size(kCategories);

std::string PagePath(int index)
{
    const std::string word(kKinds[index / kPerKind].word);
    const int position = index % kPerKind;
    if (position == 0)
        return "/top_" + word + ".shtml";
    return "/top_95" + std::to_string(position - 1) + "_" + word + ".shtml";
}

}  // namespace

Site XstxSite()
{
    Site site;
    site.page = 5;
    site.key = "xstx";
    site.caption = Gbk("小说天下");
    site.folder = site.caption;
    for (const auto& kind : kKinds)
        for (const auto category : kCategories)
            site.lists.push_back(Gbk(std::string(category) + std::string(kind.name)));
    site.address = [](int index, const HostTable& hosts) { return HttpAddress(hosts, "HostXstx", PagePath(index)); };
    return site;
}

}  // namespace shuhai
