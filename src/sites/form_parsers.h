// The parsers of the built-in page forms, one source a form. Those that locate their
// rows with the frame report the check that ended a parse in `endedBy`.
#pragma once

#include <string_view>

#include "scan/entry.h"
#include "scan/frame.h"

namespace shuhai {

BookList ParseQidianScript(std::string_view page, FrameCheck* endedBy = nullptr);
BookList ParseBookSkyValues(std::string_view page, FrameCheck* endedBy = nullptr);
BookList ParseXsydTwoSections(std::string_view page, FrameCheck* endedBy = nullptr);

} // namespace shuhai
