// Starting another program, detached: no shell, no wait, no zombie left behind.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace shuhai {

// A program that could not be started; what() names it and the system's reason, and
// chinese() says the same with the reason in Chinese, for the window.
class SpawnError : public std::runtime_error {
public:
    SpawnError(const std::string& text, const std::string& chinese)
        : std::runtime_error(text)
        , chinese_(chinese)
    {
    }
    explicit SpawnError(const std::string& chinese)
        : SpawnError(chinese, chinese)
    {
    }
    const std::string& chinese() const { return chinese_; }

private:
    std::string chinese_;
};

// Starts `program` (a path, or a name looked up in PATH) with `args` as its
// arguments, in a session of its own, and returns once it runs. The program is
// started through an intermediate process that exits at once, so it is never a child
// of this process and nothing has to reap it. Throws SpawnError when the program is
// not found or cannot be executed.
void StartDetached(const std::string& program, const std::vector<std::string>& args);

} // namespace shuhai
