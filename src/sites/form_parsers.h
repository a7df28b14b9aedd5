// The parsers of the built-in page forms, one source a form.
#pragma once

#include <string_view>

#include "scan/entry.h"

namespace shuhai {

BookList ParseBookSkyValues(std::string_view page);
BookList ParseXsydTwoSections(std::string_view page);

} // namespace shuhai
