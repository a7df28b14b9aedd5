// What the history says (a recording's message, a read's error, the check's notice) in
// Chinese, for the window; the CLI prints it as the history gives it.
#pragma once

#include <string>
#include <string_view>

namespace shuhai {

// `text` in Chinese, the paths and values it quotes kept; a text the history does not
// know (a new message of SQLite's) stays as it is.
std::string HistoryTextInChinese(std::string_view text);

} // namespace shuhai
