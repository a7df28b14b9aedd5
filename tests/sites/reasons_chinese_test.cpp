// The site files' problems as the window says them: in Chinese, with the names and values
// they quote kept, the reasons inside reasons and the places they name too.
#include "sites/reasons_chinese.h"

#include <gtest/gtest.h>

namespace shuhai {
namespace {

TEST(ReasonsInChinese, EachReasonKeepsWhatItQuotes)
{
    const std::pair<std::string, std::string> cases[] = {
        { "novel.toml:4:10: the folder \"..\" is not a safe single file name",
            "novel.toml:4:10：文件夹“..”不是安全的单个文件名" },
        { "novel.toml:4:1: unknown key \"colour\" in [site]", "novel.toml:4:1：[site]中没有“colour”这个键" },
        { "novel.toml:9:3: unknown key \"x\" in a take step", "novel.toml:9:3：take 步骤中没有“x”这个键" },
        { "a.toml:7:1: unknown key \"jsonp\" in [page] of kind html",
            "a.toml:7:1：[page]（kind 为 html）中没有“jsonp”这个键" },
        { "novel.toml:15:44: the path of \"url\" \"links[x].href\" goes wrong at character 6: an index or \"*\" was "
          "expected inside \"[]\"",
            "novel.toml:15:44：“url”的路径“links[x].href”在第 6 个字符处出错：“[]”中应是下标或“*”" },
        { "novel.toml:4:16: \"max_per_host\" must lie from 1 to 16",
            "novel.toml:4:16：“max_per_host”必须在 1 到 16 之间" },
        { "s/a.toml:1:1: a FIFO, not a site file", "s/a.toml:1:1：FIFO，不是网站文件" },
        // The TOML parser's own words are kept after a Chinese word.
        { "novel.toml:1:6: expected ']', saw '\\n'", "novel.toml:1:6：有误：expected ']', saw '\\n'" },
    };
    for (const auto& [line, chinese] : cases)
        EXPECT_EQ(SkippedLineInChinese(line), chinese) << line;
}

} // namespace
} // namespace shuhai
