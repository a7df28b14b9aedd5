// What the refreshes of the CLI hand to the history: every stored list recorded, and the
// movement of a refreshed list printed.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/command.h"
#include "follow/follow_up.h"
#include "history/history.h"
#include "history/recorder.h"

namespace shuhai::cli {

// Records every list a verb stores through its recorder, on the thread that stores it.
// A message of the history goes to `err`, each once however many lists a verb stores;
// the refresh and its stored file stand whatever the history says.
class CliHistory {
public:
    explicit CliHistory(std::ostream& err);

    ListRecorder& recorder() { return recorder_; }
    // Says a message of the history on `err`, unless it was said before.
    void Tell(const std::string& message);

    // What recording the newest stored list said; nullopt before the first.
    std::optional<RecordStatus> Last() const;
    // Every list stored so far, in the order they were stored.
    std::vector<RefreshedList> Stored() const;

private:
    void Told(const StoredList& list, const RecordStatus& status);
    void TellLocked(const std::string& message);

    std::ostream& err_;
    mutable std::mutex lock_; // a batch stores on its own thread
    std::set<std::string> said_;
    std::optional<RecordStatus> last_;
    std::vector<RefreshedList> stored_;
    HistoryRecorder recorder_; // last, so that it stops before the rest goes
};

// The full check of the history file: one line on stdout with what it found and the
// time it took (for no file only when `sayNone`), a damaged file set aside and named on
// stderr. False when the file was damaged or could not be checked.
bool PrintHistoryCheck(const Context& ctx, bool sayNone);

// Each entry after its marker and a TAB, then each dropped book after "跌出"; the
// markers stay empty when there was nothing to compare with.
void PrintChanges(const Context& ctx, const BookList& entries, const std::optional<Movement>& movement);

// Runs `read` on the history under the data folder opened for reading; false when there
// is none: no refresh has written one yet, or it was damaged, which is set aside and named
// on stderr. Throws CliError when it cannot be read.
bool ReadCliHistory(const Context& ctx, const std::function<void(const History&)>& read);

// The follow-up of the lists the verb stored: their events found and recorded, feeds
// written, each event on stderr after what the verb printed and handed to the desktop's
// notifications and to NotifyCommand=.
void FollowUpRefresh(const Context& ctx, const HostTable& hosts);

} // namespace shuhai::cli
