// The systemd user timer and service that refresh every list on a schedule.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace shuhai {

class ScheduleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kScheduleUnit = "shuhai-refresh";
inline constexpr std::chrono::minutes kShortestInterval { 15 };
inline constexpr std::chrono::minutes kDefaultInterval { 6 * 60 };

// "6h", "90m", "90min", "1d": a whole number and a unit (m or min, h, d). Throws
// ScheduleError for anything else or less than kShortestInterval.
std::chrono::minutes ParseInterval(std::string_view text);
// The interval as systemd writes it: "6h", "1h 30min".
std::string IntervalText(std::chrono::minutes interval);

// A word of an ExecStart= line: in double quotes, with \ and " escaped, % as %% (a unit
// specifier otherwise) and $ as $$ (a variable otherwise). Throws ScheduleError for a
// word holding a control character, which no unit line can carry.
std::string ExecWord(std::string_view word);

// The service that runs `cli` with the data folder `dataRoot` (and the sample sites when
// `demo`): "refresh all", a oneshot whose exit status 1 (some list gave 没有) is no failure.
std::string RefreshServiceUnit(const std::string& cli, const std::string& dataRoot, bool demo = false);
// The timer that starts it `interval` after it is started, then every `interval`.
std::string RefreshTimerUnit(std::chrono::minutes interval);

// $XDG_CONFIG_HOME/systemd/user/, by default ~/.config/systemd/user/.
std::string UserUnitFolder();

// Where the units lie and what they hold.
struct ScheduleFiles {
    std::string timerPath;
    std::string servicePath;
};
ScheduleFiles ScheduleFilesIn(const std::string& unitFolder);

// Writes both units (atomically, each); throws FileError.
void WriteSchedule(const ScheduleFiles& files, const std::string& cli, const std::string& dataRoot,
    std::chrono::minutes interval, bool demo = false);
// The interval of the timer written there, when there is one.
std::optional<std::chrono::minutes> ScheduledInterval(const ScheduleFiles& files);
// Removes both; true when something was there.
bool RemoveSchedule(const ScheduleFiles& files);

} // namespace shuhai
