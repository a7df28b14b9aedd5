// shuhai-cli schedule: a systemd user timer that refreshes every list on its own.
#include <climits>
#include <cstdlib>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/command.h"
#include "follow/schedule.h"
#include "scan/files.h"

// Turns a recurring refresh on or off, or reports it, by writing unit files and running systemctl
// as a child process that inherits this environment. RunSchedule picks the path by the first
// argument: with none it reads the interval back from the files, `on` writes the files before it
// enables the timer, and `off` disables the timer before it removes them. A schedule error caught
// on the way becomes a CliError with the same text.
extern char** environ;

namespace shuhai::cli {
namespace {

constexpr const char* kTimer = "shuhai-refresh.timer";

// Runs systemctl --user with `args` (no shell), its output on ours; true when it exits 0.
bool Systemctl(std::vector<std::string> args)
{
    // The two leading words go in before any pointer is taken: the insert may move the strings,
    // and argv points straight into them.
    args.insert(args.begin(), { "systemctl", "--user" });
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR waits again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ThisProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw CliError("cannot tell where this shuhai-cli lies: " + error.message());
    return self.string();
}

ScheduleFiles Files()
{
    try {
        return ScheduleFilesIn(UserUnitFolder());
    } catch (const ScheduleError& e) {
        throw CliError(e.what());
    }
}

int ScheduleOn(Context& ctx)
{
    const std::optional<std::string> every = TakeOption(ctx, "--every");
    // `--every` has been taken out by now, so `on` is the one argument left to count.
    ctx.ExpectArgs(1);
    const ScheduleFiles files = Files();
    try {
        const std::chrono::minutes interval = every ? ParseInterval(*every) : kDefaultInterval;
        WriteSchedule(files, ThisProgram(), ctx.ownDataRoot, interval, ctx.demo);
        ctx.out << "every " << IntervalText(interval) << ": " << files.timerPath << '\n';
    } catch (const ScheduleError& e) {
        throw CliError(e.what());
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
    // The manager has to read the new files before it can enable the timer. If the reload fails,
    // enabling is not tried; either failure only warns, since the files are already in place.
    if (!Systemctl({ "daemon-reload" }) || !Systemctl({ "enable", "--now", kTimer })) {
        // Flushed first so that the "every ..." line comes before the warning when both streams
        // share a terminal.
        ctx.out.flush();
        ctx.err << "shuhai-cli: the timer is written but could not be started (no user manager running?); "
                   "start it with: systemctl --user enable --now "
                << kTimer << '\n';
    }
    return 0;
}

int ScheduleOff(Context& ctx)
{
    ctx.ExpectArgs(1);
    const ScheduleFiles files = Files();
    // One file of the pair is enough to go on, so a half-removed schedule can still be cleared.
    if (!FileExists(files.timerPath) && !FileExists(files.servicePath)) {
        ctx.out << "no schedule is set\n";
        return 0;
    }
    // A user manager that is not running has nothing enabled to stop.
    Systemctl({ "disable", "--now", kTimer });
    // Removed only after the disable, which needs the unit files to undo the enabling; the reload
    // below then makes the manager forget them.
    RemoveSchedule(files);
    Systemctl({ "daemon-reload" });
    ctx.out << "schedule removed\n";
    return 0;
}

} // namespace

int RunSchedule(Context& ctx)
{
    if (ctx.args.empty()) {
        const ScheduleFiles files = Files();
        const auto interval = ScheduledInterval(files);
        if (interval)
            ctx.out << "every " << IntervalText(*interval) << ": " << files.timerPath << '\n';
        else
            ctx.out << "no schedule is set\n";
        return 0;
    }
    if (ctx.args[0] == "on")
        return ScheduleOn(ctx);
    if (ctx.args[0] == "off")
        return ScheduleOff(ctx);
    throw CliError("schedule " + ctx.args[0] + ": expected on or off");
}

} // namespace shuhai::cli
