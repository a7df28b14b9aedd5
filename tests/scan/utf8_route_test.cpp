// The strict UTF-8 route of the two UTF-8 sites: what it accepts, and that any other
// input empties the whole text.
#include <gtest/gtest.h>

#include "scan/encoding.h"

namespace shuhai {
namespace {

TEST(StrictUtf8Route, ConvertsOneTwoAndThreeByteCharactersToGbk)
{
    const struct {
        const char* what;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        { "empty", "", "" }, { "ASCII with a NUL byte", std::string("a\0b", 3), std::string("a\0b", 3) },
        { "two-byte character with a GBK form", "Caf\xC3\xA9", "Caf\xA8\xA6" }, // é
        { "three-byte characters", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4" }, // 中文
        { "two-byte character without a GBK form", "\xC6\x90", "?" }, // Ɛ
        { "three-byte character without a GBK form", "<\xE0\xB8\x81>", "<?>" }, // ก
        { "byte-order mark", "\xEF\xBB\xBF<html>", "?<html>" }, { "replacement character", "\xEF\xBF\xBD", "?" },
        { "last code point before the surrogates", "\xED\x9F\xBF", "?" }, // U+D7FF
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrictUtf8PageToGbk(c.utf8), c.gbk) << c.what;
}

TEST(StrictUtf8Route, AnyOtherSequenceEmptiesTheWholeText)
{
    const std::string before = "<html>\xE4\xB8\xAD";
    const std::string after = "\xE6\x96\x87</html>";
    const struct {
        const char* what;
        std::string bad;
    } cases[] = {
        { "overlong two-byte slash", "\xC0\xAF" },
        { "overlong two-byte, lead 0xC1", "\xC1\xBF" },
        { "overlong three-byte slash", "\xE0\x80\xAF" },
        { "overlong three-byte U+07FF", "\xE0\x9F\xBF" },
        { "high surrogate", "\xED\xA0\x80" },
        { "low surrogate", "\xED\xBF\xBF" },
        { "four-byte character", "\xF0\x9F\x98\x80" },
        { "four-byte lead at the top of the range", "\xF4\x8F\xBF\xBF" },
        { "lead byte beyond the range", "\xF5\x80\x80\x80" },
        { "0xFE", "\xFE" },
        { "0xFF", "\xFF" },
        { "lone continuation byte", "\x80" },
        { "two-byte lead without continuation",
            "\xC3"
            "a" },
        { "three-byte lead with one continuation",
            "\xE4\xB8"
            "a" },
        { "three-byte lead with a broken second continuation", "\xE4\xB8\xC3\xA9" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrictUtf8PageToGbk(before + c.bad + after), "") << c.what << " in the middle";
        EXPECT_EQ(StrictUtf8PageToGbk(c.bad), "") << c.what << " alone";
    }
    // A sequence cut short by the end of the text.
    EXPECT_EQ(StrictUtf8PageToGbk(before + "\xE6\x96"), "");
    EXPECT_EQ(StrictUtf8PageToGbk(before + "\xC3"), "");
}

} // namespace
} // namespace shuhai
