// Whole-file reads and atomic writes on POSIX.
#include "scan/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/large_text.h"

namespace shuhai {
namespace {

std::string Reason(const std::string& what, const std::string& path, int error)
{
    return what + " \"" + path + "\": " + std::strerror(error);
}

// The first CR, LF or NUL from `p`, or `end`; sixteen bytes at a time where the
// processor has the instructions, else eight.
const char* FindLineBreakOrNul(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(breaks, _mm_cmpeq_epi8(bytes, nul))));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    const auto hasByte = [](uint64_t word, uint8_t byte) {
        const uint64_t x = word ^ (kOnes * byte);
        return ((x - kOnes) & ~x & kHigh) != 0;
    };
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (hasByte(word, '\r') || hasByte(word, '\n') || hasByte(word, '\0'))
            break;
    }
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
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

void CreateFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw FileError("Cannot create the folder \"" + path + "\": " + error.message());
    if (!FolderExists(path))
        throw FileError(Reason("Cannot create the folder", path, ENOTDIR));
}

bool MakeFolders(const std::string& path)
{
    try {
        CreateFolders(path);
    } catch (const FileError&) {
        return false;
    }
    return true;
}

namespace {

// Reads `fd` to its end, or until it holds more than `maxBytes`; closes it. The bytes go
// straight into a string one byte longer than the file, so that a large page is held
// once and its end is seen without growing the string; a file that grows meanwhile or
// reports no size is read on in pieces.
// Reads what `fd` gives, up to one byte past `maxBytes` so that a larger file shows, and
// closes it.
std::string ReadAndClose(int fd, const std::string& path, size_t maxBytes)
{
    struct stat st { };
    const size_t expected
        = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? std::min(static_cast<size_t>(st.st_size), maxBytes) : 0;
    std::string bytes(expected + 1, '\0');
    size_t done = 0;
    while (done <= maxBytes) {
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

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(Reason("Cannot open", path, errno));
    return ReadAndClose(fd, path, std::string().max_size());
}

namespace {

// Reads `size` bytes from the start of `fd` into `out`; fewer when the file ends first.
size_t ReadUpTo(int fd, char* out, size_t size, const std::string& path)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(Reason("Cannot read", path, errno));
        done += static_cast<size_t>(n);
    }
    return done;
}

// Fresh zeroed pages for `size` bytes, backed by huge pages where the system agrees: the
// kernel's zeroing is the only pass over them before the read fills them.
void* MapRoom(size_t size)
{
    void* room = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(room, size, MADV_HUGEPAGE);
    return room;
}

} // namespace

FileBytes::FileBytes(const std::string& path, size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(Reason("Cannot open", path, errno));
    const auto tooLarge = [&] {
        return FileError("Cannot read \"" + path + "\": larger than " + std::to_string(maxBytes >> 20) + " MB");
    };
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        read_ = ReadAndClose(fd, path, maxBytes);
        if (read_.size() > maxBytes)
            throw tooLarge();
        view_ = read_;
        return;
    }
    const auto size = static_cast<size_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        throw tooLarge();
    }
    size_t done = 0;
    try {
        room_ = MapRoom(size);
        roomSize_ = size;
        done = ReadUpTo(fd, static_cast<char*>(room_), size, path);
    } catch (...) {
        ::close(fd);
        if (room_ != nullptr)
            ::munmap(room_, roomSize_);
        throw;
    }
    ::close(fd);
    if (done < size) {
        ::munmap(room_, roomSize_);
        throw FileError("Cannot read \"" + path + "\": the file was cut short while it was read");
    }
    view_ = std::string_view(static_cast<const char*>(room_), size);
}

FileBytes::~FileBytes()
{
    if (room_ != nullptr)
        ::munmap(room_, roomSize_);
}

std::string ReadRegularFile(const std::string& path, size_t maxBytes)
{
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError(Reason("Cannot open", path, errno));
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": not a regular file");
    }
    const auto tooLarge
        = [&] { return FileError("Cannot read \"" + path + "\": larger than " + std::to_string(maxBytes) + " bytes"); };
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw tooLarge();
    }
    std::string bytes = ReadAndClose(fd, path, maxBytes); // the file may grow meanwhile
    if (bytes.size() > maxBytes)
        throw tooLarge();
    return bytes;
}

namespace {

// A temporary file is the target's name, "." and six letters or digits. Its writer
// holds an exclusive flock on it until the rename: a temporary whose lock can be taken
// belongs to a save that died.
constexpr size_t kTempTagSize = 6;
constexpr char kTempTagLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TempTag()
{
    thread_local std::mt19937_64 random { std::random_device {}() };
    std::uniform_int_distribution<size_t> pick(0, sizeof kTempTagLetters - 2);
    std::string tag(kTempTagSize, ' ');
    for (char& c : tag)
        c = kTempTagLetters[pick(random)];
    return tag;
}

// "list.txt.Ab3dE9" is a temporary of a file named like "*.txt" (`extension`).
bool IsTempName(std::string_view name, std::string_view extension)
{
    if (name.size() < extension.size() + 1 + kTempTagSize)
        return false;
    const std::string_view tag = name.substr(name.size() - kTempTagSize);
    const std::string_view base = name.substr(0, name.size() - kTempTagSize - 1);
    return name[base.size()] == '.' && base.ends_with(extension)
        && tag.find_first_not_of(kTempTagLetters) == std::string_view::npos;
}

// Removes the temporaries in `folder` of files with `extension` that no living writer
// holds. Best effort: what cannot be removed stays for a later save.
void RemoveStaleTemps(const std::string& folder, std::string_view extension)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTempName(e->d_name, extension))
            continue;
        const std::string temp = folder + e->d_name;
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, named {};
        // The name must still be the file locked: its writer may have renamed it meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::lstat(temp.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(temp.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// A new, locked temporary file beside `path`, its name stored in `temp`; -1 with errno
// on failure. Created with mode 0666 so that the umask decides, as for any new file.
int CreateLockedTemp(const std::string& path, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + "." + TempTag();
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat st { };
        // A cleaner may have taken the file between its creation and the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    RemoveStaleTemps(folder, dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot));

    std::string temp;
    const int fd = CreateLockedTemp(path, temp);
    if (fd < 0)
        throw FileError(Reason("Cannot write", path, errno));
    // A replaced file keeps its mode.
    if (struct stat earlier {}; ::stat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        ::fchmod(fd, earlier.st_mode & 07777);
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
    // Renamed before it is closed: the lock keeps cleaners off until the file has its name.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(errno);
    ::close(fd);
}

std::string OwnedText(std::string_view text, std::string& held)
{
    if (text.data() == held.data() && text.size() == held.size())
        return std::move(held);
    return std::string(text);
}

std::string_view MemoTextView(std::string_view bytes, std::string& held)
{
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    // Most pages have CR LF line breaks only: their text is the bytes up to the first NUL.
    const char* q = p;
    while ((q = FindLineBreakOrNul(q, end)) != end && *q != '\0') {
        if (*q != '\r' || end - q < 2 || q[1] != '\n')
            break;
        q += 2;
    }
    if (q == end || *q == '\0')
        return { p, static_cast<size_t>(q - p) };
    // A lone CR or LF: the text is made anew, the runs that need no change copied whole.
    end = static_cast<const char*>(std::memchr(q, '\0', static_cast<size_t>(end - q)));
    if (end == nullptr)
        end = bytes.data() + bytes.size();
    held.clear();
    ReserveLargeText(held, static_cast<size_t>(end - p) + static_cast<size_t>(end - p) / 16);
    const char* run = p;
    while ((q = FindLineBreakOrNul(q, end)) != end) {
        if (*q == '\r' && end - q >= 2 && q[1] == '\n') {
            q += 2;
            continue;
        }
        held.append(run, static_cast<size_t>(q - run));
        held += "\r\n";
        run = ++q;
    }
    held.append(run, static_cast<size_t>(end - run));
    return held;
}

std::string MemoText(std::string_view bytes)
{
    std::string held;
    return OwnedText(MemoTextView(bytes, held), held);
}

} // namespace shuhai
