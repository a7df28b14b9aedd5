// Test helpers: GBK literals written in UTF-8, and fixture files.
#pragma once

#include <string>
#include <string_view>

#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai::testing {

// GBK bytes of a UTF-8 literal, so that tests read like the pages they stand for.
inline std::string G(std::string_view utf8)
{
    return Utf8ToGbk(utf8);
}

inline std::string FixturePath(const std::string& relative)
{
    return std::string(SHUHAI_FIXTURE_DIR) + "/" + relative;
}

inline std::string ReadFixture(const std::string& relative)
{
    return ReadWholeFile(FixturePath(relative));
}

} // namespace shuhai::testing
