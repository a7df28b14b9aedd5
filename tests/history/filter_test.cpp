// The row filter of a shown book list: it searches the entries' fields.
#include "history/filter.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

TEST(RowFilter, EveryWordMustBeInAFieldOfTheEntry)
{
    // No fields of their own: those the texts show are searched.
    const BookList rows = {
        G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】"),
        G("【仙侠】『仙逆』 作者:【耳根】 人气：【35210】"),
        G("【都市】『Abc重生』   作者:【某人】"),
        G("没有"),
        G("【测试乤】『书』"),
    };
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        { "", { 0, 1, 2, 3, 4 } }, { "  ", { 0, 1, 2, 3, 4 } }, { "斗破", { 0 } }, { "耳根", { 1 } }, // author
        { "仙侠", { 1 } }, // category
        { "玄幻 土豆", { 0 } }, { "玄幻 耳根", {} },
        { "玄幻\u3000土豆", { 0 } }, // a full-width space separates words too
        { "aBC", { 2 } }, // ASCII in any case
        { "作者", {} }, // a label is no field
        { "苍穹』", {} }, // nor is what lies between two fields
        { "天蚕土豆", { 0 } }, { "没有", { 3 } }, // an entry without fields is searched as its text
        // The stored bytes of 馐 and of "a" lie inside 测试 and 乤, across and inside
        // characters: no match.
        { "馐", {} }, { "a", { 2 } }, { "\uE000", {} }, // a character the stored text cannot hold
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(MatchingRows(rows, {}, query), expected) << query;
}

TEST(RowFilter, SearchesTheFieldsASiteGivesWhateverTheTextShows)
{
    const BookList rows = { G("1. 斗破苍穹 / 天蚕土豆"), G("2. 仙逆 / 耳根") };
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "author", "chapter" }));
    const std::string chapters[] = { G("第一章 退婚"), G("第二章") };
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string_view text = rows[i];
        const size_t slash = text.find(" / ");
        const std::optional<std::string_view> values[]
            = { text.substr(3, slash - 3), text.substr(slash + 3), std::string_view(chapters[i]) };
        fields.Add(text, values);
    }
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        { "退婚", { 0 } }, // a field the text does not show
        { "第 章", { 0, 1 } },
        { "耳根 第二", { 1 } },
        { "1.", {} }, // the text outside the fields
        { "苍穹 /", {} },
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(MatchingRows(rows, fields, query), expected) << query;
}

TEST(RowFilter, ALongListIsSearchedOnceAWordWithEveryHitFound)
{
    BookList rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back(G("【玄幻】『书") + std::to_string(i) + G("』   作者:【某") + std::to_string(i % 7) + G("】"));
    const FilterText text(rows, {});
    ASSERT_EQ(text.entries(), rows.size());
    // A word found twice in one entry counts it once; the entry after it is still searched.
    const std::vector<int> sevens = text.Matching(RowFilter("7"));
    EXPECT_EQ(sevens.size(), 1000u - std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
        return GbkToUtf8(r).find('7') == std::string::npos;
    }));
    EXPECT_TRUE(std::is_sorted(sevens.begin(), sevens.end()));
    EXPECT_EQ(std::adjacent_find(sevens.begin(), sevens.end()), sevens.end());
    EXPECT_EQ(text.Matching(RowFilter("书99 某1")), (std::vector<int> { 99, 995 }));
    EXPECT_EQ(text.Matching(RowFilter("书999")), (std::vector<int> { 999 }));
}

} // namespace
} // namespace shuhai
