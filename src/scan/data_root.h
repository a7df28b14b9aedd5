// DataRoot: the folder under which the stored lists and other files live.
#pragma once

#include <string>

namespace shuhai {

// The executable's folder with a trailing "/".
std::string ExecutableFolder();

// `dataDir` with a trailing "/" when given, else the executable's folder.
std::string ResolveDataRoot(const std::string& dataDir);

} // namespace shuhai
