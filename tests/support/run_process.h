// Runs a program with arguments (no shell) and collects its output and exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shuhai::testing {

struct ProcessResult {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// With `stdoutFd` 0 or above, the program writes its output there instead of to `out`.
// `started` is told the program's id once it runs, before its output is read. The
// program gets this process's environment, with the "NAME=value" lines of `extraEnv`.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, int stdoutFd = -1,
    const std::function<void(pid_t)>& started = {}, const std::vector<std::string>& extraEnv = {})
{
    int outPipe[2];
    int errPipe[2];
    ::pipe(outPipe);
    ::pipe(errPipe);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
        envp.push_back(*variable);
    for (const auto& variable : extraEnv)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned == 0 && started)
        started(pid);
    ProcessResult result;
    // Read both pipes without letting one fill up while the other is drained.
    ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (spawned == 0 && (outOpen || errOpen)) {
        bool progressed = false;
        for (auto [fd, open, text] :
            { std::tuple { outPipe[0], &outOpen, &result.out }, std::tuple { errPipe[0], &errOpen, &result.err } }) {
            if (!*open)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text->append(buffer, static_cast<size_t>(n));
                progressed = true;
            } else if (n == 0) {
                *open = false;
            }
        }
        if (!progressed)
            ::usleep(1000);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int wstatus = 0;
    if (spawned == 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    return result;
}

// shuhai-cli of this build.
inline ProcessResult RunCli(const std::vector<std::string>& args, int stdoutFd = -1,
    const std::function<void(pid_t)>& started = {}, const std::vector<std::string>& extraEnv = {})
{
    return RunProcess(SHUHAI_CLI_PATH, args, stdoutFd, started, extraEnv);
}

} // namespace shuhai::testing
