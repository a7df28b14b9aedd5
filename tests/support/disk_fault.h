// Disk faults for the tests: a read-only folder, a full file system and a file-size
// limit, each made in a forked child so that nothing outside that child sees them.
// The read-only folder and the tiny file system need a private mount namespace; where
// the machine allows none the helpers say so and the test skips.
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_process.h"

namespace shuhai::testing {

enum class DiskFault {
    ReadOnly, // `folder` and everything under it is read-only
    Full, // `folder` is a fresh, nearly empty 64 KB file system
    FileSizeLimit, // no file may grow beyond 16 bytes (RLIMIT_FSIZE, SIGXFSZ ignored)
};

inline const char* FaultName(DiskFault fault)
{
    switch (fault) {
    case DiskFault::ReadOnly:
        return "read-only folder";
    case DiskFault::Full:
        return "full disk";
    case DiskFault::FileSizeLimit:
        return "file size limit";
    }
    return "?";
}

namespace detail {

inline constexpr int kCannotFault = 77;

inline bool WriteText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of the child's own, with no mount events passed back out.
inline bool PrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the capability a user namespace may still give one.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
            || !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// True when nothing can be created in `folder`, as the fault promises.
inline bool CannotCreateIn(const std::string& folder)
{
    const std::string probe = folder + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// Sets up `fault` in the calling (child) process; false when this machine cannot.
inline bool MakeFault(DiskFault fault, const std::string& folder)
{
    switch (fault) {
    case DiskFault::ReadOnly:
        if (!PrivateMounts() || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0
            || ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return false;
        return CannotCreateIn(folder);
    case DiskFault::Full:
        return PrivateMounts() && ::mount("shuhai-full", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    case DiskFault::FileSizeLimit: {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    }
    return false;
}

inline std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

} // namespace detail

// Runs `body` in a child process under `fault` on `folder`. Gives back what the body
// returned (a description of every broken expectation, empty when all held), or
// nullopt when the fault cannot be made on this machine.
inline std::optional<std::string> RunUnderDiskFault(
    DiskFault fault, const std::string& folder, const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "cannot make a pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!detail::MakeFault(fault, folder))
            ::_exit(detail::kCannotFault);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        ::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report = detail::ReadAll(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == detail::kCannotFault)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return report + " (the child did not end normally)";
    return report;
}

// Runs `program` with `args` under `fault` on `folder`; nullopt when the fault cannot be
// made on this machine. Output goes through pipes, which no file fault touches.
inline std::optional<ProcessResult> RunProcessUnderDiskFault(
    DiskFault fault, const std::string& folder, const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words { program };
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return ProcessResult {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        for (int fd : { outPipe[0], outPipe[1], errPipe[0], errPipe[1] })
            ::close(fd);
        if (!detail::MakeFault(fault, folder))
            ::_exit(detail::kCannotFault);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProcessResult result;
    // The outputs are small: the error stream after the whole output stream is safe.
    result.out = detail::ReadAll(outPipe[0]);
    result.err = detail::ReadAll(errPipe[0]);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == detail::kCannotFault)
        return std::nullopt;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The file-size limit in the test's own process, for code that cannot run in a forked
// child (the window): no file may grow beyond `bytes` while the object lives.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = SIG_DFL;
};

// The names in `folder`, sorted: what a test compares to see that no temporary is left.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace shuhai::testing
