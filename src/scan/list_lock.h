// The lock under which a stored list is saved and its snapshot recorded, held across
// processes: one byte of the data folder's lock file for each list.
#pragma once

#include <chrono>
#include <string>

#include "scan/fetch.h"

namespace shuhai {

// Holds the lock of the list stored at `listPath` (a file under `dataRoot`) while it
// lives. The locks are open-file-description locks on one byte each, so that they
// exclude threads of one process as well as other processes, and go with the process
// when it ends in whatever way. Two lists whose bytes coincide only wait for each other.
class ListLock {
public:
    static constexpr std::chrono::milliseconds kTimeOut { 10'000 };

    // Waits for the lock until it is free, `timeOut` has passed or `cancel` is set.
    // A data folder without room for the lock file leaves the list unlocked; held()
    // says which.
    ListLock(const std::string& dataRoot, const std::string& listPath, const CancelFlag* cancel = nullptr,
        std::chrono::milliseconds timeOut = kTimeOut);
    ~ListLock();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace shuhai
