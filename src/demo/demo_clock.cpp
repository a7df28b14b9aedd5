// The demo clock's counts, one line "count page" each.
#include "demo/demo_clock.h"

#include <sstream>

#include "scan/files.h"

namespace shuhai::demo {

DemoClock::DemoClock(std::string path)
    : path_(std::move(path))
{
    if (path_.empty() || !FileExists(path_))
        return;
    std::istringstream lines;
    try {
        lines.str(ReadWholeFile(path_));
    } catch (const std::exception&) {
        return; // an unreadable clock starts again from zero
    }
    int64_t count = 0;
    std::string page;
    while (lines >> count && std::getline(lines >> std::ws, page))
        if (count > 0 && !page.empty())
            counts_[page] = count;
}

int64_t DemoClock::Tick(const std::string& page)
{
    std::lock_guard lock(mutex_);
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
