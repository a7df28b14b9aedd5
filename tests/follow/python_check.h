// Runs a Python check over a file the tests wrote: what a reader's tool makes of it.
#pragma once

#include <string>

#include "support/run_process.h"

namespace shuhai::testing {

// The script's output; the script gets the file as sys.argv[1]. A script that fails
// gives its error output, after "python failed: ".
inline std::string PythonCheck(const std::string& script, const std::string& file)
{
    const ProcessResult result = RunProcess("/usr/bin/python3", { "-c", script, file });
    return result.status == 0 ? result.out : "python failed: " + result.err;
}

} // namespace shuhai::testing
