// The demo clock: how often each sample page has been fetched, kept in a file of the
// demo folder so that the lists go on moving from one run of the program to the next.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace shuhai::demo {

class DemoClock {
public:
    // Starts from the counts in `path` (missing or unreadable: from zero) and writes
    // them back after every tick; an empty path keeps them in memory only. Each tick
    // counts on from the file, its folder locked meanwhile, so that the demo programs
    // that share the file count every fetch of them all.
    explicit DemoClock(std::string path = {});

    // The number of earlier fetches of `page`, counting this one for the next call.
    // Safe from several threads.
    int64_t Tick(const std::string& page);

private:
    void Save() const;

    std::string path_;
    std::mutex mutex_;
    std::map<std::string, int64_t> counts_;
};

} // namespace shuhai::demo
