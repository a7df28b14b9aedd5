// Whole-file reads and atomic writes on POSIX.
#include "scan/files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shuhai {
namespace {

std::string Reason(const std::string& what, const std::string& path, int error)
{
    return what + " \"" + path + "\": " + std::strerror(error);
}

// The first CR or LF from `p`, or `end`; eight bytes at a time.
const char* FindLineBreak(const char* p, const char* end)
{
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    const auto hasByte = [](uint64_t word, uint8_t byte) {
        const uint64_t x = word ^ (kOnes * byte);
        return ((x - kOnes) & ~x & kHigh) != 0;
    };
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (hasByte(word, '\r') || hasByte(word, '\n'))
            break;
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return FolderExists(path);
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(Reason("Cannot open", path, errno));
    // Read straight into a string one byte longer than the file, so that a large page
    // is held once and its end is seen without growing the string; a file that grows
    // meanwhile or reports no size is read on in pieces.
    struct stat st { };
    const size_t expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    std::string bytes(expected + 1, '\0');
    size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + 65536);
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw FileError(Reason("Cannot read", path, error));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

void WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw FileError(Reason("Cannot write", path, errno));
    ::fchmod(fd, 0644);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw FileError(Reason("Cannot write", path, error));
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw FileError(Reason("Cannot write", path, error));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw FileError(Reason("Cannot write", path, error));
    }
}

std::string MemoText(const std::string& bytes)
{
    const size_t nul = bytes.find('\0');
    const char* p = bytes.data();
    const char* end = p + (nul == std::string::npos ? bytes.size() : nul);
    std::string text;
    text.reserve(static_cast<size_t>(end - p) + static_cast<size_t>(end - p) / 16);
    // Runs that need no change, CR LF included, are copied whole; only a lone CR or
    // a lone LF becomes CR LF.
    const char* run = p;
    while ((p = FindLineBreak(p, end)) != end) {
        if (*p == '\r' && end - p >= 2 && p[1] == '\n') {
            p += 2;
            continue;
        }
        text.append(run, static_cast<size_t>(p - run));
        text += "\r\n";
        run = ++p;
    }
    text.append(run, static_cast<size_t>(end - run));
    return text;
}

} // namespace shuhai
