// shuhai-cli and followed books: follows, the events a refresh tells on stderr and
// records, events, feed, export and the refresh schedule.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/files.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/moving_pages.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::RunCli;

// Runs the real shuhai-cli as a child process against a loopback server whose page can be swapped
// mid-test. SetUp points the site at that server through hosts.ini, and Cli puts the test's own
// data folder in front of each command, so one run reaches the next only through files in that
// folder. RefreshBoth stores the first page and then swaps in the second. The caller has to run
// the second refresh itself, and that is the run whose output tells the movement.
class FollowCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ServeXs520Page(server, page);
        server.Start();
        WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + server.host() + "\n");
        // No desktop of the machine's is told of the test's events.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.root() + "no-bus").c_str(), 1);
    }
    // The variable is set in the test process so that the child inherits it. Left in place, it
    // would point later tests at a folder that is gone.
    void TearDown() override { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    testing::ProcessResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--data-dir", dir.root() });
        return RunCli(args);
    }
    // The two refreshes of the moving page: 大唐 rose two places, 重生之路 dropped off,
    // 新书 came in.
    void RefreshBoth()
    {
        // A failed ASSERT leaves only this helper: the calling test goes on with the first page
        // still being served.
        ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
        page.Set(pages.second);
    }

    // Order matters here: page is built from pages.first, and members are destroyed in reverse, so
    // the server goes before the page it serves.
    testing::MovingPages pages;
    testing::ServedPage page { pages.first };
    testing::LoopbackHttpServer server;
    testing::TempDir dir;
};

TEST_F(FollowCli, ARefreshTellsTheEventsAfterItsOutputAndRecordsThem)
{
    // The order of adding gives the numbers that follow list and follow remove use below: 大唐 is 1,
    // 重生之路 is 2 and the keyword is 3.
    for (const std::vector<std::string>& add : { std::vector<std::string> { "follow", "add", "大唐", "--author", "甲" },
             { "follow", "add", "重生之路" }, { "follow", "add", "--keyword", "/^新/" } })
        ASSERT_EQ(Cli(add).status, 0);
    EXPECT_EQ(Cli({ "follow", "add", "重生之路" }).err, "shuhai-cli: already followed: 重生之路\n");
    // Slashes mark a pattern, and this one has an unclosed group. It is refused without being
    // stored, as the list of three further down shows.
    EXPECT_EQ(Cli({ "follow", "add", "--keyword", "/(/" }).status, 2);
    RefreshBoth();
    auto r = Cli({ "refresh", "xs520", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("上升"), std::string::npos) << "stdout holds the list alone";
    // 斗破苍穹 also moved, from 1 to 2, but nobody follows it, so it gets no line. The lines go by new
    // rank, with the dropped book last, and not by the order of the follows.
    EXPECT_EQ(r.err,
        "『大唐』上升 2 名：小说520 · 总点击榜 第 1 名（原第 3 名）\n"
        "『新书』新上榜：小说520 · 总点击榜 第 3 名\n"
        "『重生之路』跌出：小说520 · 总点击榜（原第 2 名）\n");

    r = Cli({ "events", "--format", "json" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"site\":\"小说520\",\"key\":\"xs520\",\"list\":\"总点击榜\",\"kind\":\"rose\",\"rank\":1,"
                         "\"previous_rank\":3,\"title\":\"大唐\",\"author\":\"甲\"}\n"),
        std::string::npos)
        << r.out;
    // The side on which the book had no place is null: the previous rank for an entry, the present
    // rank for a drop.
    EXPECT_NE(
        r.out.find("\"kind\":\"entered\",\"rank\":3,\"previous_rank\":null,\"title\":\"新书\""), std::string::npos);
    EXPECT_NE(
        r.out.find("\"kind\":\"dropped\",\"rank\":null,\"previous_rank\":2,\"title\":\"重生之路\""), std::string::npos);
    // A date after all events is a valid question with an empty answer, while a word in place of a
    // date is a usage error.
    EXPECT_EQ(Cli({ "events", "--since", "2999-01-01" }).out, "");
    EXPECT_EQ(Cli({ "events", "--since", "yesterday" }).status, 2);

    r = Cli({ "refresh", "xs520", "0" });
    EXPECT_EQ(r.err, "") << "the same list again is no news";

    r = Cli({ "follow", "list" });
    EXPECT_EQ(r.out,
        "1\t大唐 (甲)\n\txs520\t小说520 · 总点击榜\t1\t\n"
        "2\t重生之路\n\ton no list\n"
        "3\t关键词 /^新/\n\txs520\t小说520 · 总点击榜\t3\t\n");
    // Numbers are positions and not lasting ids: with 2 gone the keyword moves up from 3 to 2, so
    // 3 names nothing on the next line.
    EXPECT_EQ(Cli({ "follow", "remove", "2" }).out, "removed\t重生之路\n");
    EXPECT_EQ(Cli({ "follow", "remove", "3" }).status, 2);
}

TEST_F(FollowCli, FeedIsWrittenAfterARefreshAndPrinted)
{
    // Before the first refresh there is no feed to print, which is status 1 and not a usage error.
    EXPECT_EQ(Cli({ "feed", "xs520", "0" }).status, 1);
    RefreshBoth();
    ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
    const auto r = Cli({ "feed", "xs520", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ReadWholeFile(dir.root() + "feeds/小说520/总点击榜.xml"));
    // No book is followed in this test, so the feed counts movement on the whole list and needs no
    // follows.
    EXPECT_NE(r.out.find("<title>小说520 · 总点击榜：新上榜 1 · 上升 1 · 跌出 1</title>"), std::string::npos) << r.out;
}

TEST_F(FollowCli, ExportGivesTheListOrASnapshotAsATable)
{
    RefreshBoth();
    ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
    auto r = Cli({ "export", "xs520", "0", "--format", "csv" });
    ASSERT_EQ(r.status, 0) << r.err;
    // The file opens with a UTF-8 byte order mark and ends its lines in CRLF. The empty date stays
    // as an empty field, so the columns keep their places.
    EXPECT_TRUE(r.out.starts_with("\xEF\xBB\xBFrank,category,title,chapter,author,date,status,entry\r\n"
                                  "1,历史,大唐,楔子,甲,,连载,"
                                  "【历史】『大唐』   作者:【甲】 最新章节：【楔子】更新日期：【】状态：【连载】\r\n"))
        << r.out;
    // Snapshots count back from the newest, so 1 is the first refresh, when 斗破苍穹 still led. Two
    // refreshes make 0 and 1 the only valid numbers, and 2 is refused below.
    r = Cli({ "export", "xs520", "0", "--at", "1", "--format", "json" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("[\n{\"rank\":1,\"category\":\"玄幻\",\"title\":\"斗破苍穹\",\"chapter\":")) << r.out;
    EXPECT_EQ(Cli({ "export", "xs520", "0", "--at", "2", "--format", "json" }).status, 2);
    EXPECT_EQ(Cli({ "export", "xs520", "0", "--format", "xls" }).status, 2);
    EXPECT_EQ(Cli({ "export", "xs520", "1" }).status, 2) << "no stored list";
}

TEST_F(FollowCli, FindAndTrendAsJsonLines)
{
    ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
    auto r = Cli({ "find", "大唐", "--format", "json" });
    ASSERT_EQ(r.status, 0) << r.err;
    // The match stops where the time begins, since that changes with each run.
    EXPECT_NE(r.out.find("{\"site\":\"小说520\",\"key\":\"xs520\",\"list\":\"总点击榜\",\"rank\":3,\"time\":\""),
        std::string::npos)
        << r.out;
    r = Cli({ "trend", "大唐", "--format", "json" });
    EXPECT_NE(r.out.find("\",\"key\":\"xs520\",\"list\":\"总点击榜\",\"rank\":3}\n"), std::string::npos) << r.out;
}

TEST_F(FollowCli, ScheduleWritesTheUnitsAndSaysHowToStartThem)
{
    // Neither a user manager nor a bus of the machine's is reached.
    const std::string runtime = dir.root() + "run";
    std::filesystem::create_directories(runtime);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.root() + "config").c_str(), 1);
    const std::string timer = dir.root() + "config/systemd/user/shuhai-refresh.timer";

    EXPECT_EQ(Cli({ "schedule" }).out, "no schedule is set\n");
    EXPECT_EQ(Cli({ "schedule", "on", "--every", "10m" }).status, 2);
    auto r = Cli({ "schedule", "on", "--every", "2h" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "every 2h: " + timer + "\n");
    // Failing to start the timer does not fail the command: the units are written, the status is 0
    // and the user is told the missing step.
    EXPECT_NE(r.err.find("start it with: systemctl --user enable --now shuhai-refresh.timer"), std::string::npos)
        << r.err;
    const std::string service = ReadWholeFile(dir.root() + "config/systemd/user/shuhai-refresh.service");
    // The unit has to carry the data folder itself, or a scheduled run would refresh some other
    // folder than the one the schedule was set for.
    EXPECT_NE(service.find("\"--data-dir\" \"" + dir.root() + "\" \"refresh\" \"all\""), std::string::npos) << service;
    EXPECT_EQ(Cli({ "schedule" }).out, "every 2h: " + timer + "\n");
    EXPECT_EQ(Cli({ "schedule", "off" }).out, "schedule removed\n");
    EXPECT_FALSE(FileExists(timer));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace shuhai
