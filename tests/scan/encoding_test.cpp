// Conversions between GBK and UTF-8, and the GBK bytes of the entry labels.
#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "scan/entry.h"

namespace shuhai {
namespace {

TEST(Encoding, GbkRoundTripsThroughUtf8)
{
    const std::string utf8 = "书海观潮台 abc『总点击榜』【】：€";
    const std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 2), "\xCA\xE9"); // 书
    EXPECT_EQ(gbk.back(), '\x80'); // CP936 has the euro sign at 0x80
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(Encoding, InvalidGbkBecomesReplacementCharacters)
{
    // A field cut in the middle of a character, and a lone lead byte before ASCII.
    EXPECT_EQ(GbkToUtf8("\xCA\xE9\xCA"), "书\xEF\xBF\xBD");
    EXPECT_EQ(GbkToUtf8("\xCA<b"), "\xEF\xBF\xBD<b");
    EXPECT_EQ(GbkToUtf8("\xFF"), "\xEF\xBF\xBD");
}

TEST(Encoding, CharactersWithoutGbkFormBecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z"); // an emoji: one "?"
    EXPECT_EQ(Utf8ToGbk("\xE0\xB8\x81"), "?"); // Thai has no GBK form
    EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z"); // not UTF-8 at all
}

TEST(Encoding, LabelsHoldTheirExactGbkBytes)
{
    const std::pair<std::string_view, std::string_view> labels[] = {
        { label::kFieldOpen, "【" },
        { label::kTitleOpen, "『" },
        { label::kAuthor, "作者:【" },
        { label::kLatestChapter, "最新章节：【" },
        { label::kUpdateTime, "更新时间：【" },
        { label::kUpdateDate, "更新日期：【" },
        { label::kWordCount, "字数：【" },
        { label::kStatus, "状态：【" },
        { label::kClickCount, "点击数：【" },
        { label::kClicks, "点击：【" },
        { label::kSummary, "简介：【" },
        { label::kSeries, "系列：【" },
        { label::kLeadingRoles, "男女主角：【" },
        { label::kVoteCount, "推荐数：【" },
        { label::kPopularity, "人气：【" },
        { label::kClose, "】" },
        { label::kCloseSpace, "】 " },
        { label::kCloseTwoSpaces, "】  " },
        { label::kTitleClose, "』   " },
        { label::kTitleCloseOneSpace, "』 " },
        { kNoneEntry, "没有" },
    };
    for (const auto& [bytes, text] : labels)
        EXPECT_EQ(bytes, Utf8ToGbk(text)) << text;
}

} // namespace
} // namespace shuhai
