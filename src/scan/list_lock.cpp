// One byte of the data folder's lock file a list, taken with open-file-description locks.
#include "scan/list_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "scan/data_root.h"
#include "scan/files.h"

namespace shuhai {
namespace {

// FNV-1a of the list's path, folded into the offsets a lock may take.
off_t LockByteOf(const std::string& listPath)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : listPath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<off_t>(hash % (uint64_t { 1 } << 30));
}

bool TryLock(int fd, off_t at)
{
    struct flock range { };
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &range) == -1) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

ListLock::ListLock(const std::string& dataRoot, const std::string& listPath, const CancelFlag* cancel,
    std::chrono::milliseconds timeOut)
{
    if (!MakeFolders(dataRoot))
        return;
    fd_ = ::open((dataRoot + kListLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ == -1)
        return;
    const off_t at = LockByteOf(listPath);
    // Another holder keeps the lock only for one save and one recording, so a short
    // poll that also sees a cancel is cheap.
    const auto deadline = std::chrono::steady_clock::now() + timeOut;
    auto pause = std::chrono::microseconds(200);
    while (!(held_ = TryLock(fd_, at))) {
        if ((errno != EAGAIN && errno != EACCES) || (cancel && cancel->load())
            || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10'000));
    }
}

ListLock::~ListLock()
{
    if (fd_ != -1)
        ::close(fd_); // closing the description releases its locks
}

} // namespace shuhai
