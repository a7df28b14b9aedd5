// Detached start of a program with a double fork; the exec's failure comes back
// through a close-on-exec pipe.
#include "actions/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shuhai {
namespace {

std::string CannotStart(const std::string& program, const std::string& reason)
{
    return "无法启动“" + program + "”：" + reason;
}

// The reasons an exec or a fork gives, in Chinese; the system's own text for the rest.
std::string ChineseReason(int error)
{
    switch (error) {
    case ENOENT:
        return "没有这个文件";
    case EACCES:
        return "没有执行权限";
    case EPERM:
        return "不允许执行";
    case ENOEXEC:
        return "不是能执行的程序";
    case ENOTDIR:
        return "路径中有一段不是文件夹";
    case EISDIR:
        return "这是一个文件夹";
    case ELOOP:
        return "符号链接层数太多";
    case ENAMETOOLONG:
        return "文件名太长";
    case ETXTBSY:
        return "程序文件正在被写入";
    case ENOMEM:
        return "内存不足";
    case E2BIG:
        return "参数太长";
    case EAGAIN:
        return "系统的进程数已到上限";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case EIO:
        return "读写出错";
    default:
        return std::string("系统错误：") + std::strerror(error);
    }
}

SpawnError StartFailed(const std::string& program, int error)
{
    return SpawnError(CannotStart(program, std::strerror(error)), CannotStart(program, ChineseReason(error)));
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file a name without "/" stands for, searched in PATH as the shell would.
std::string ResolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* env = std::getenv("PATH");
    const std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find(':', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = end > begin ? path.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
        begin = end + 1;
    }
    throw SpawnError(CannotStart(program, "在 PATH 中找不到这个程序"));
}

void WriteErrno(int fd, int error)
{
    while (write(fd, &error, sizeof error) < 0 && errno == EINTR) { }
}

} // namespace

void StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty())
        throw SpawnError("无法启动程序：没有程序名");
    const std::string file = ResolveProgram(program);

    // Everything the children need is built before the fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw StartFailed(program, errno);

    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw StartFailed(program, error);
    }
    if (child == 0) {
        close(fds[0]);
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            WriteErrno(fds[1], errno);
            _exit(1);
        }
        if (grandchild > 0)
            _exit(0);
        setsid();
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(file.c_str(), argv.data());
        WriteErrno(fds[1], errno);
        _exit(127);
    }

    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // End of file: the exec succeeded and closed the pipe; an errno value: it failed.
    int error = 0;
    ssize_t got;
    do {
        got = read(fds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof error))
        throw StartFailed(program, error);
}

} // namespace shuhai
