// The compiled parsers kept beside the file-driven ones, as their yardsticks.
#pragma once

#include <string>
#include <string_view>

#include "scan/entry.h"

namespace shuhai::bench {

using CompiledParser = BookList (*)(std::string_view page);

// The compiled parser of list `index` of the built-in site `key`; nullptr where the site
// file names a built-in form (the form is the same code either way).
CompiledParser CompiledParserOf(const std::string& key, int index);

} // namespace shuhai::bench
