// The problems of site files and the warnings of a refresh in Chinese, for the window;
// the CLI prints them as the loader, the site table and the refresh give them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shuhai {

// A reason the site-file loader or the site table gives, in Chinese; nullopt for a text
// that is none of theirs. The names and values the reason quotes stay as they are.
std::optional<std::string> ReasonInChinese(std::string_view reason);

// A line of a skipped file ("file:line:column: reason") with its reason in Chinese; a
// reason that is none of the loader's own (a TOML parser's) is kept after "有误：".
std::string SkippedLineInChinese(std::string_view line);

// A refresh's warning (ListResult::warning) in Chinese; one of no known form stays as it is.
std::string WarningInChinese(std::string_view warning);

} // namespace shuhai
