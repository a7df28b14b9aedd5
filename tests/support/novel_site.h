// A site that is not built in, as a user adds it: its site file, a page of its form
// and the entries that page gives. Shared by the CLI and window tests.
#pragma once

#include <string_view>

namespace shuhai::testing {

inline constexpr std::string_view kNovelSiteFile = R"(# A site added by the user.
[site]
key = "novel"
caption = "新书网"
host = "HostNovel"
default_host = "novel.invalid"

[lists]
names = ["总榜", "月榜"]
path = "/top/{number}.html"

[page]
anchor = '<table class="top">'
region_end = '</table>'
row = '<tr>'
steps = [
    { take = "title", from = '<td class="t">', to = '</td>' },
    { take = "author", from = '<td class="a">', to = '</td>' },
]
entry = "『{title}』   作者:【{author}】"
)";

// GBK bytes: 天书 by 某人, 地书 by 无名.
inline constexpr std::string_view kNovelPage
    = "<html><table class=\"top\">"
      "<tr><td class=\"t\">\xCC\xEC\xCA\xE9</td><td class=\"a\">\xC4\xB3\xC8\xCB</td></tr>"
      "<tr><td class=\"t\">\xB5\xD8\xCA\xE9</td><td class=\"a\">\xCE\xDE\xC3\xFB</td></tr>"
      "</table></html>";
inline constexpr std::string_view kNovelListUtf8 = "『天书』   作者:【某人】\n『地书』   作者:【无名】\n";

} // namespace shuhai::testing
