// The row filter of a shown book list.
#include "history/filter.h"

#include <gtest/gtest.h>

namespace shuhai {
namespace {

TEST(RowFilter, EveryWordMustBeInTheRow)
{
    const std::vector<std::string> rows = {
        "【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】",
        "【仙侠】『仙逆』 作者:【耳根】 人气：【35210】",
        "【都市】『Abc重生』   作者:【某人】",
    };
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        { "", { 0, 1, 2 } },
        { "  ", { 0, 1, 2 } },
        { "斗破", { 0 } },
        { "耳根", { 1 } }, // author
        { "仙侠", { 1 } }, // category
        { "玄幻 土豆", { 0 } },
        { "玄幻 耳根", {} },
        { "玄幻\u3000土豆", { 0 } }, // a full-width space separates words too
        { "aBC", { 2 } }, // ASCII in any case
        { "作者", { 0, 1, 2 } },
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(MatchingRows(rows, query), expected) << query;
}

} // namespace
} // namespace shuhai
