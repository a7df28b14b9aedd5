// Text helpers of the follow features: keyword patterns over characters, and the
// escaping of UTF-8 text for XML and JSON.
#pragma once

#include <regex>
#include <string>
#include <string_view>

namespace shuhai {

// A keyword written "/regex/" (at least one character between the slashes).
bool IsPatternKeyword(std::string_view keyword);
// The pattern of such a keyword, ECMAScript syntax over characters. Throws FollowError
// naming the keyword when it does not compile.
std::wregex CompileKeywordPattern(std::string_view keyword);

// The characters of UTF-8 text, one wchar_t each; a malformed byte becomes U+FFFD.
std::wstring WideText(std::string_view utf8);

// Text for XML content or a quoted attribute: & < > " escaped, and the control
// characters XML 1.0 cannot hold dropped.
std::string XmlEscaped(std::string_view utf8);

// A JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);

} // namespace shuhai
