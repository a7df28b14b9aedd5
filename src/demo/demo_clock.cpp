// The demo clock's counts, one line "count page" each.
#include "demo/demo_clock.h"

#include <cerrno>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "scan/files.h"

namespace shuhai::demo {

namespace {

// The counts the file holds now; none when it is missing or unreadable.
std::map<std::string, int64_t> ReadCounts(const std::string& path)
{
    std::map<std::string, int64_t> counts;
    if (path.empty() || !FileExists(path))
        return counts;
    std::istringstream lines;
    try {
        lines.str(ReadWholeFile(path));
    } catch (const std::exception&) {
        return counts; // an unreadable clock starts again from zero
    }
    int64_t count = 0;
    std::string page;
    while (lines >> count && std::getline(lines >> std::ws, page))
        if (count > 0 && !page.empty())
            counts[page] = count;
    return counts;
}

// Holds the folder of the clock file locked against the other programs that keep it,
// so that each tick reads and writes the counts of all of them.
class FolderLock {
public:
    explicit FolderLock(const std::string& file)
    {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // the lock goes with the descriptor
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

DemoClock::DemoClock(std::string path)
    : path_(std::move(path))
    , counts_(ReadCounts(path_))
{
}

int64_t DemoClock::Tick(const std::string& page)
{
    std::lock_guard lock(mutex_);
    if (path_.empty())
        return counts_[page]++;
    // Another demo program may have counted fetches since: count on from the file.
    const FolderLock folder(path_);
    counts_ = ReadCounts(path_);
    const int64_t tick = counts_[page]++;
    Save();
    return tick;
}

void DemoClock::Save() const
{
    if (path_.empty())
        return;
    std::string text;
    for (const auto& [page, count] : counts_)
        text += std::to_string(count) + ' ' + page + '\n';
    try {
        WriteFileAtomic(path_, text);
    } catch (const std::exception&) {
        // A clock that cannot be kept only means the next run starts over.
    }
}

} // namespace shuhai::demo
