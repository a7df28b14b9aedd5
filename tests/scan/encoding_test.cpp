// Conversions between the stored text and UTF-8, and the GBK bytes of the entry labels.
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

TEST(Encoding, CharactersWithoutGbkFormRoundTripInTheirGb18030Form)
{
    const struct {
        const char* utf8;
        std::string stored;
    } cases[] = {
        { "\xF0\xA0\x80\x80", "\x95\x32\x82\x36" }, // 𠀀
        { "\xED\x95\x9C", "\x83\x36\x84\x33" }, // 한
        { "\xE1\xB8\xBF", "\xA8\xBC" }, // ḿ
        { "\xF0\x9F\x9A\x80", "\x95\x30\x8B\x34" }, // 🚀
        { "\xE0\xB8\x81", "\x81\x32\xCE\x39" }, // ก
        { "\xC2\x80", "\x81\x30\x81\x30" }, // U+0080, whose GBK byte is the euro sign's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.stored) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.stored), c.utf8) << c.utf8;
        EXPECT_EQ(GbkToUtf8("<" + Utf8ToGbk(c.utf8) + ">"), std::string("<") + c.utf8 + ">") << c.utf8;
    }
    // The euro sign keeps its CP936 byte; GB18030's own code for it reads as it too.
    EXPECT_EQ(GbkToUtf8("\xA2\xE3"), "€");
    EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z"); // not UTF-8 at all
}

TEST(Encoding, BrokenGb18030SequencesBecomeOneReplacementCharacterAByte)
{
    const struct {
        std::string stored;
        const char* utf8;
    } cases[] = {
        { "\x81\x30",
            "\xEF\xBF\xBD"
            "0" }, // cut four-byte sequence
        { "\x81\x30\x81",
            "\xEF\xBF\xBD"
            "0\xEF\xBF\xBD" },
        { "\x81\x30\x81!",
            "\xEF\xBF\xBD"
            "0\xEF\xBF\xBD"
            "!" },
        { "\x84\x31\xA5\x30",
            "\xEF\xBF\xBD"
            "1\xEF\xBF\xBD"
            "0" }, // beyond the BMP's sequences
        { "\xE3\x32\x9A\x36",
            "\xEF\xBF\xBD"
            "2\xEF\xBF\xBD"
            "6" }, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(GbkToUtf8(c.stored), c.utf8) << c.utf8;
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
