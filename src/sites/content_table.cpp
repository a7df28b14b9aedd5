// The table sites' shared list names.
#include "sites/content_table.h"

#include "sites/site.h"

namespace shuhai {

std::vector<std::string> ContentTableLists()
{
    return GbkList({"总排行榜", "总推荐榜", "月排行榜", "月推荐榜", "周排行榜", "周推荐榜", "最新入库", "最近更新",
                    "原创更新", "转载更新", "总收藏榜", "字数排行"});
}

}  // namespace shuhai
