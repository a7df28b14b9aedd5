// Starting another program, detached: no shell, no wait, no zombie left behind.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace shuhai {

// A program that could not be started; what() names it and the system's reason.
class SpawnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts `program` (a path, or a name looked up in PATH) with `args` as its
// arguments, in a session of its own, and returns once it runs. The program is
// started through an intermediate process that exits at once, so it is never a child
// of this process and nothing has to reap it. Throws SpawnError when the program is
// not found or cannot be executed.
void StartDetached(const std::string& program, const std::vector<std::string>& args);

} // namespace shuhai
