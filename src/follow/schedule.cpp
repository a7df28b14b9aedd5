// Writing, reading back and removing the refresh timer's units.
#include "follow/schedule.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "scan/files.h"

namespace shuhai {
namespace {

// Turns a refresh interval and the program's paths into the text of a systemd service and timer,
// stores both as files, and reads the interval back from the timer. WriteSchedule joins the parts:
// the service text gets its command words through ExecWord, the timer text gets the interval in
// plain minutes. ScheduledInterval searches for this same key, so the written line and the line
// read back stay in step. Nothing here talks to systemd itself; the functions only create, read
// and delete files.
constexpr std::string_view kEveryKey = "OnUnitActiveSec=";

} // namespace

std::chrono::minutes ParseInterval(std::string_view text)
{
    int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The unit is everything after the number, so "6h30m" leaves "h30m", which matches no unit and
    // is refused.
    const std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    const int64_t perUnit = unit == "m" || unit == "min" ? 1 : unit == "h" ? 60 : unit == "d" ? 24 * 60 : 0;
    constexpr int64_t kLongest = 366LL * 24 * 60;
    // The unit is tested before the division, since an unknown one has perUnit 0. Comparing n with
    // the quotient bounds the product before it is formed: at most 527040 minutes, that is 8784h
    // or 366d.
    if (error != std::errc() || end == text.data() || perUnit == 0 || n <= 0 || n > kLongest / perUnit)
        throw ScheduleError("\"" + std::string(text) + "\" is no interval (say 30m, 6h or 1d)");
    const std::chrono::minutes interval(n * perUnit);
    if (interval < kShortestInterval)
        throw ScheduleError("the interval " + std::string(text) + " is shorter than 15 minutes");
    return interval;
}

// Days are not used: 90 minutes give "1h 30min", 1440 give "24h". Zero gives an empty text.
std::string IntervalText(std::chrono::minutes interval)
{
    const int64_t minutes = interval.count();
    std::string text;
    if (minutes / 60 > 0)
        text = std::to_string(minutes / 60) + "h";
    if (minutes % 60 > 0)
        text += (text.empty() ? "" : " ") + std::to_string(minutes % 60) + "min";
    return text;
}

std::string ExecWord(std::string_view word)
{
    std::string quoted = "\"";
    for (const char c : word) {
        // Without the cast, the bytes of UTF-8 characters would be negative where char is signed
        // and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw ScheduleError("the path \"" + std::string(word) + "\" holds a control character");
        if (c == '\\' || c == '"')
            quoted += '\\';
        else if (c == '%' || c == '$')
            quoted += c;
        quoted += c;
    }
    return quoted + '"';
}

std::string RefreshServiceUnit(const std::string& cli, const std::string& dataRoot, bool demo)
{
    return "# Written by shuhai-cli schedule on; removed by shuhai-cli schedule off.\n"
           "[Unit]\n"
           "Description=书海观潮台: refresh every ranking list\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart="
        + ExecWord(cli) + " " + ExecWord("--data-dir") + " " + ExecWord(dataRoot) + (demo ? " \"--demo\"" : "") + " "
        + ExecWord("refresh") + " " + ExecWord("all")
        + "\n"
          "# 1: some list gave 没有, which the next run may mend; no failure of the unit.\n"
          "SuccessExitStatus=1\n"
          "Nice=10\n";
}

std::string RefreshTimerUnit(std::chrono::minutes interval)
{
    const std::string every = IntervalText(interval);
    // Minutes, which systemd reads and ScheduledInterval reads back alike.
    const std::string minutes = std::to_string(interval.count()) + "min";
    return "# Written by shuhai-cli schedule on; removed by shuhai-cli schedule off.\n"
           "[Unit]\n"
           "Description=书海观潮台: refresh every ranking list every "
        + every
        + "\n"
          "\n"
          "[Timer]\n"
          "OnActiveSec="
        + minutes + "\n" + std::string(kEveryKey) + minutes
        + "\n"
          "\n"
          "[Install]\n"
          "WantedBy=timers.target\n";
}

std::string UserUnitFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME decides instead.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/systemd/user/";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        throw ScheduleError("neither XDG_CONFIG_HOME nor HOME is set");
    return std::string(home) + "/.config/systemd/user/";
}

ScheduleFiles ScheduleFilesIn(const std::string& unitFolder)
{
    // The timer names no service of its own, so systemd starts the one with the same stem; the two
    // names must differ only in their suffix.
    const std::string stem = unitFolder + std::string(kScheduleUnit);
    return { stem + ".timer", stem + ".service" };
}

void WriteSchedule(const ScheduleFiles& files, const std::string& cli, const std::string& dataRoot,
    std::chrono::minutes interval, bool demo)
{
    CreateFolders(files.timerPath.substr(0, files.timerPath.rfind('/') + 1));
    // The service goes first, so that a timer is not written before the service it starts. If the
    // second write fails, ScheduledInterval still finds no new timer.
    WriteFileAtomic(files.servicePath, RefreshServiceUnit(cli, dataRoot, demo));
    WriteFileAtomic(files.timerPath, RefreshTimerUnit(interval));
}

std::optional<std::chrono::minutes> ScheduledInterval(const ScheduleFiles& files)
{
    if (!FileExists(files.timerPath))
        return std::nullopt;
    const std::string text = ReadRegularFile(files.timerPath, 1 << 16);
    const size_t at = text.find(kEveryKey);
    if (at == std::string::npos)
        return std::nullopt;
    const char* begin = text.data() + at + kEveryKey.size();
    int64_t minutes = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), minutes);
    // At most three characters are compared, fewer at the end of the text. "360min" is read as
    // 360, while a timer edited to "6h" counts as having no known interval.
    if (error != std::errc() || std::string_view(end, std::min<size_t>(3, text.data() + text.size() - end)) != "min")
        return std::nullopt;
    return std::chrono::minutes(minutes);
}

bool RemoveSchedule(const ScheduleFiles& files)
{
    // Both removals run before the results are joined; calling them inside the || would leave the
    // service behind once the timer was removed.
    const bool timer = std::remove(files.timerPath.c_str()) == 0;
    const bool service = std::remove(files.servicePath.c_str()) == 0;
    return timer || service;
}

} // namespace shuhai
