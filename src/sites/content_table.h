// The table sites (翠微居, 星星中文, 玄幻小说阅读网): the twelve ranking lists they share.
#pragma once

#include <string>
#include <vector>

namespace shuhai {

// The twelve list names, GBK, in the order of the left lists.
std::vector<std::string> ContentTableLists();

}  // namespace shuhai
