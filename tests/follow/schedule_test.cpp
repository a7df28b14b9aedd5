// The systemd units of the refresh schedule, checked by systemd itself.
#include "follow/schedule.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "scan/files.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

TEST(ParseInterval, TakesWholeUnitsOfAtLeastFifteenMinutes)
{
    EXPECT_EQ(ParseInterval("6h"), std::chrono::hours(6));
    EXPECT_EQ(ParseInterval("15m"), std::chrono::minutes(15));
    EXPECT_EQ(ParseInterval("90min"), std::chrono::minutes(90));
    EXPECT_EQ(ParseInterval("1d"), std::chrono::hours(24));
    for (const char* bad : { "14m", "0h", "-1h", "6", "h", "6 h", "6hours", "1.5h", "", "99999999999d" })
        EXPECT_THROW(ParseInterval(bad), ScheduleError) << bad;
    EXPECT_EQ(IntervalText(std::chrono::minutes(90)), "1h 30min");
    EXPECT_EQ(IntervalText(std::chrono::hours(6)), "6h");
}

TEST(ExecWord, QuotesAndEscapesWhatSystemdWouldExpand)
{
    EXPECT_EQ(ExecWord("/a b/100%/$HOME/\"q\"\\"), "\"/a b/100%%/$$HOME/\\\"q\\\"\\\\\"");
    EXPECT_THROW(ExecWord("a\nb"), ScheduleError);
}

// systemd-analyze verify of the written units, as a user manager would load them, with
// none running: its complaints, or "" when it has none.
std::string Verify(const testing::TempDir& dir, const ScheduleFiles& files)
{
    const std::string runtime = dir.root() + "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.root() + "config").c_str(), 1);
    const testing::ProcessResult result
        = testing::RunProcess("/usr/bin/systemd-analyze", { "--user", "verify", files.timerPath, files.servicePath });
    return result.err + (result.status == 0 ? "" : "exit status " + std::to_string(result.status));
}

TEST(Schedule, UnitsPassSystemdVerifyAndComeBackOff)
{
    const testing::TempDir dir;
    const ScheduleFiles files = ScheduleFilesIn(dir.root() + "config/systemd/user/");
    EXPECT_FALSE(ScheduledInterval(files));
    // A data folder that a careless unit would mangle: blanks, a specifier, a variable
    // and quotes.
    const std::string data = dir.root() + "书 100%k $HOME \"x\"/";
    WriteSchedule(files, SHUHAI_CLI_PATH, data, std::chrono::minutes(90));
    EXPECT_EQ(Verify(dir, files), "");
    const std::string service = ReadWholeFile(files.servicePath);
    EXPECT_NE(service.find("ExecStart=" + ExecWord(SHUHAI_CLI_PATH) + " \"--data-dir\" " + ExecWord(data)
                  + " \"refresh\" \"all\"\n"),
        std::string::npos)
        << service;
    EXPECT_NE(service.find("\nSuccessExitStatus=1\n"), std::string::npos);
    EXPECT_EQ(ScheduledInterval(files), std::chrono::minutes(90));

    EXPECT_TRUE(RemoveSchedule(files));
    EXPECT_FALSE(FileExists(files.timerPath) || FileExists(files.servicePath));
    EXPECT_FALSE(RemoveSchedule(files));
}

TEST(Schedule, VerifySeesAnUnescapedPercent)
{
    // The check above would pass anything if systemd-analyze said nothing of a bad unit.
    const testing::TempDir dir;
    const ScheduleFiles files = ScheduleFilesIn(dir.root() + "config/systemd/user/");
    WriteSchedule(files, SHUHAI_CLI_PATH, dir.root(), std::chrono::hours(6));
    std::string service = ReadWholeFile(files.servicePath);
    service.replace(service.find("\"refresh\""), 9, "\"%k\"");
    WriteFileAtomic(files.servicePath, service);
    EXPECT_NE(Verify(dir, files), "");
}

} // namespace
} // namespace shuhai
