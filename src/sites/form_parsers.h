// The parsers of the built-in page forms, one source a form. Those that locate their
// rows with the frame report the check that ended a parse in `endedBy`.
#pragma once

#include <string_view>

#include "scan/entry.h"
#include "scan/frame.h"

namespace shuhai {

void ParseBookSkyValues(std::string_view page, EntrySink& out, FrameCheck* endedBy);
bool ParseBookSkyValuesUtf8(std::string_view page, EntrySink& out, FrameCheck* endedBy);

} // namespace shuhai
