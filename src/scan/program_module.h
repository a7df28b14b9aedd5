// The program's own modules (shared objects of this build opened with dlopen when a part
// is first needed), found by full path: beside the program (the build folder), else in
// the installed module folder. Never through a search path nor the working folder.
#pragma once

#include <string>

namespace shuhai {

// The module `file` opened (once a process: later calls give the same handle), or
// nullptr with `error` saying why.
void* OpenProgramModule(const std::string& file, std::string& error);

} // namespace shuhai
