// shuhai-cli and the history: refreshes recorded with their movement, and the history,
// find and trend verbs; a damaged or busy history never costs the refresh.
#include <regex>

#include <gtest/gtest.h>

#include "history/history.h"
#include "scan/files.h"
#include "support/damaged_file.h"
#include "support/disk_fault.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/moving_pages.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::LoopbackHttpServer;
using testing::RunCli;
using testing::TempDir;

// Drives shuhai-cli through refreshes of a page that can be swapped, and checks what each one
// leaves in the stored list and in the history file. Cli gives every run the same data folder, so
// a later history, find or trend command reads what the earlier refreshes recorded. Some tests
// damage, lock or replace the history file between two runs. The refresh must still succeed then,
// and the reading commands must say what is wrong.
class HistoryCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ServeXs520Page(server, page);
        server.Start();
        WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + server.host() + "\n");
    }
    testing::ProcessResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--data-dir", dir.root() });
        return RunCli(args);
    }
    // Gives the stored bytes unconverted, so they compare directly with --raw output and with text
    // passed through G.
    std::string Stored() { return ReadWholeFile(dir.root() + "小说520/总点击榜.txt"); }

    // Declared before page, which starts from pages.first, and before the server, which is
    // destroyed ahead of the page it serves.
    testing::MovingPages pages;
    testing::ServedPage page { pages.first };
    LoopbackHttpServer server;
    TempDir dir;
};

// Matches a local time such as 2009-05-01 10:20:00. It has no anchors, so it can be set into
// longer patterns.
const std::string kTime = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";

// Three refreshes build the history the later queries read: a good list, a moved list and a failed
// fetch. The numbers given to --at below depend on that order.
TEST_F(HistoryCli, RefreshesAreRecordedWithTheirMovement)
{
    const std::string firstList = testing::ReadFixture("xs520/00-wellformed.expected.txt");
    // With --raw the output is the stored file byte for byte, so one fixture checks both.
    auto r = Cli({ "refresh", "xs520", "0", "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, firstList);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Stored(), firstList);

    page.Set(pages.second);
    r = Cli({ "refresh", "xs520", "0", "--changes" });
    ASSERT_EQ(r.status, 0) << r.err;
    // The number is the count of places moved: 大唐 went from 3 to 1 and gets ↑2, 斗破苍穹 from 1 to 2
    // and gets ↓1. The dropped book comes last, and is only printed: the stored list below lacks
    // it.
    EXPECT_EQ(r.out,
        "↑2\t【历史】『大唐』   作者:【甲】 最新章节：【楔子】更新日期：【】状态：【连载】\n"
        "↓1\t【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章 开始】更新日期：【2009-05-01】状态：【连载】\n"
        "新\t【都市】『新书』   作者:【某人】 最新章节：【第九章】更新日期：【2009-06-02】状态：【完成】\n"
        "跌出\t【都市】『重生之路』   作者:【某人】 最新章节：【第九章】更新日期：【2009-06-02】状态：【完成】\n");
    const std::string secondList = Stored();
    EXPECT_EQ(secondList,
        G("【历史】『大唐』   作者:【甲】 最新章节：【楔子】更新日期：【】状态：【连载】\r\n"
          "【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章 开始】更新日期：【2009-"
          "05-01】状态：【连载】\r\n"
          "【都市】『新书』   作者:【某人】 最新章节：【第九章】更新日期：【2009-06-02】状态：【"
          "完成】\r\n"));

    // An empty page makes the server answer with an error, which the history line below records as
    // a 500.
    page.Set("");
    r = Cli({ "refresh", "xs520", "0", "--changes" });
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "\t没有\n"); // a failed fetch says nothing about where books stand
    EXPECT_EQ(r.err.find("earlier snapshot"), std::string::npos) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("the stored list of " + kTime + " was kept"))) << r.err;
    EXPECT_EQ(Stored(), secondList);

    r = Cli({ "history", "xs520", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    // Newest first: the failed fetch is 0, the moved list 1 and the first list 2, each good one
    // with its count of 3 books.
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("0\t" + kTime + "\tfailed: [^\n]*500[^\n]*\n1\t" + kTime + "\t3\n2\t" + kTime + "\t3\n")))
        << r.out;
    // Failed fetches take a number too, so the first list is 2 here and not 1. --last-good steps
    // over the failure and gives the second list.
    EXPECT_EQ(Cli({ "history", "xs520", "0", "--at", "2", "--raw" }).out, firstList);
    EXPECT_EQ(Cli({ "history", "--last-good", "xs520", "0", "--raw" }).out, secondList);
    // A failed fetch can be listed but has no books to print, so asking for it gives status 1 and
    // the reason.
    r = Cli({ "history", "xs520", "0", "--at", "0" });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("failed"), std::string::npos) << r.err;

    r = Cli({ "find", "斗破" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("xs520\t总点击榜\t2\t" + kTime + "\t【玄幻】『斗破苍穹』   作者:【天蚕土豆】[^\n]*\n")))
        << r.out;
    EXPECT_EQ(Cli({ "find", "重生" }).status, 1); // no longer on the newest good list

    r = Cli({ "trend", "斗破苍穹", "--author", "天蚕土豆" });
    ASSERT_EQ(r.status, 0) << r.err;
    // Oldest first, the other way round from history. The failed fetch adds no row, since it says
    // nothing about the rank.
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("time,site,list,rank\n" + kTime + ",xs520,总点击榜,1\n" + kTime + ",xs520,总点击榜,2\n")))
        << r.out;
    EXPECT_EQ(Cli({ "trend", "斗破苍穹", "--author", "别人" }).status, 1);
}

TEST_F(HistoryCli, RefreshWithoutEarlierSnapshotPrintsNoMarkers)
{
    const auto r = Cli({ "refresh", "xs520", "0", "--changes" });
    ASSERT_EQ(r.status, 0) << r.err;
    // The marker column is kept but left empty, so a line still starts with its tab.
    EXPECT_TRUE(r.out.starts_with("\t【玄幻】『斗破苍穹』")) << r.out;
    EXPECT_NE(r.err.find("no earlier snapshot"), std::string::npos) << r.err;
}

TEST_F(HistoryCli, ADamagedOrBusyHistoryLeavesTheRefreshAndItsFile)
{
    const std::string list = testing::ReadFixture("xs520/00-wellformed.expected.txt");
    const std::string path = HistoryFilePath(dir.root());
    // This text has no SQLite header, so the file cannot be opened as a database at all.
    WriteFileAtomic(path, std::string(4096, '#'));
    auto r = Cli({ "refresh", "xs520", "0", "--raw" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, list);
    EXPECT_EQ(Stored(), list);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("set aside"), std::string::npos) << r.err;

    // The first run put the bad file aside and began a new one, so this run finds a sound history
    // and has nothing to report.
    r = Cli({ "refresh", "xs520", "0", "--raw" });
    EXPECT_EQ(r.err, ""); // reported once
    {
        sql::Database other(path, 0);
        // The open transaction holds the write lock in this process while the child tries to
        // record. The block ends it before history is read below.
        sql::Transaction writing(other);
        r = Cli({ "refresh", "xs520", "0", "--raw" });
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, list);
        EXPECT_EQ(Stored(), list);
        EXPECT_NE(r.err.find("busy"), std::string::npos) << r.err;
    }
    r = Cli({ "history", "xs520", "0" });
    // Three refreshes but two lines: the one that met the damage was recorded in the new file, and
    // the one that met the lock was not.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

TEST_F(HistoryCli, TheFullCheckRunsInHistoryCheckAndCheckAndSetsDamageAside)
{
    const std::string path = HistoryFilePath(dir.root());
    auto r = Cli({ "history", "check" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "history: none recorded yet\n");
    // A check only looks: with no history it succeeds and leaves no file behind.
    EXPECT_FALSE(FileExists(path));

    ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
    const std::regex sound("history: ok, checked in \\d+ ms\n");
    r = Cli({ "history", "check" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, sound)) << r.out;
    // Checking a site also checks the history, and reports it on a line after the site's own.
    r = Cli({ "check", "xs520" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("xs520 [^\n]*: \\d+ entries\nhistory: ok, checked in \\d+ ms\n")))
        << r.out;

    for (const char* verb : { "history", "check" }) {
        SCOPED_TRACE(verb);
        WriteFileAtomic(path, std::string(4096, '#'));
        r = std::string(verb) == "history" ? Cli({ "history", "check" }) : Cli({ "check", "xs520" });
        // Setting the damage aside does not make the check a success: the status still tells a
        // calling script that snapshots were lost.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("history: damaged, set aside, checked in "), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("set aside"), std::string::npos) << r.err;
        // Had no new file been started, this would say that none is recorded yet. The second round
        // then damages that new file.
        EXPECT_TRUE(std::regex_match(Cli({ "history", "check" }).out, sound)); // the new history is sound
    }
}

TEST_F(HistoryCli, ReadVerbsAnswerFromAFolderThatCannotBeWritten)
{
    ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
    // Taken before the reads and compared at the end, so a journal or any other file left by a
    // reading command would show.
    const std::vector<std::string> names = testing::FolderNames(dir.path().string());
    const std::vector<std::pair<std::vector<std::string>, std::string>> verbs = {
        { { "history", "xs520", "0" }, "\t3\n" },
        { { "history", "xs520", "0", "--at", "0" }, "『斗破苍穹』" },
        { { "find", "斗破" }, "『斗破苍穹』" },
        { { "trend", "斗破苍穹" }, ",xs520,总点击榜,1\n" },
        { { "show", "xs520", "0" }, "『斗破苍穹』" },
    };
    for (const auto& [verb, says] : verbs) {
        SCOPED_TRACE(verb[0]);
        std::vector<std::string> args = { "--data-dir", dir.root() };
        args.insert(args.end(), verb.begin(), verb.end());
        const auto r = testing::RunProcessUnderDiskFault(
            testing::DiskFault::ReadOnly, dir.path().string(), SHUHAI_CLI_PATH, args);
        // An empty result means that the fault could not be set up. The skip leaves the whole
        // test, including the remaining commands.
        if (!r)
            GTEST_SKIP() << "this machine cannot make a read-only folder";
        EXPECT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->err, "");
        EXPECT_NE(r->out.find(says), std::string::npos) << r->out;
    }
    EXPECT_EQ(testing::FolderNames(dir.path().string()), names);
}

TEST_F(HistoryCli, ReadVerbsSetDamageAsideAndNameAHistoryThatIsNoFile)
{
    const std::string path = HistoryFilePath(dir.root());
    const std::vector<std::vector<std::string>> reads
        = { { "trend", "斗破苍穹" }, { "find", "斗破" }, { "history", "xs520", "0", "--at", "0" }, { "events" },
              { "feed", "xs520", "0" }, { "export", "xs520", "0", "--at", "0", "--format", "csv" } };
    for (const auto& verb : reads) {
        SCOPED_TRACE(verb[0]);
        // Each round needs a new refresh, because the command before it set the damaged history
        // aside and left one without snapshots.
        ASSERT_EQ(Cli({ "refresh", "xs520", "0" }).status, 0);
        testing::NoiseAfterFirstPage(path, 1 << 20);
        const auto r = Cli(verb);
        EXPECT_NE(r.err.find("history: history file " + path + " is damaged"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("set aside"), std::string::npos) << r.err;
        // SQLite's own wording for damage ends in this word. Finding it at a line's end would mean
        // the same damage was reported a second time.
        EXPECT_EQ(r.err.find("malformed\n"), std::string::npos) << r.err; // said once, as set aside
    }
    auto r = Cli({ "history", "xs520", "0" });
    EXPECT_EQ(r.status, 1);
    // The last command of the loop put the history aside and no refresh followed, so the list is
    // unknown again: status 1, not an error about the file.
    EXPECT_EQ(r.err, "shuhai-cli: no snapshot of xs520 总点击榜 is recorded\n"); // a new history

    // The prefix also takes in the copies set aside and SQLite's side files. The path itself must
    // be free before a folder can be made there.
    for (const auto& file : testing::FolderNames(dir.path().string()))
        if (file.starts_with("history.sqlite"))
            std::filesystem::remove(dir.root() + file);
    std::filesystem::create_directory(path);
    for (const std::vector<std::string>& verb :
        { std::vector<std::string> { "history", "xs520", "0" }, { "find", "斗破" }, { "trend", "斗破苍穹" } }) {
        SCOPED_TRACE(verb[0]);
        r = Cli(verb);
        // A folder in the file's place is an error, status 2, where a history without the wanted
        // snapshot gives 1.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "shuhai-cli: history: history.sqlite is not a regular file\n");
    }
}

TEST(HistoryCliErrors, QueriesWithoutHistoryOrWithBadArguments)
{
    TempDir dir;
    // Status 1 means the question was fine but nothing is recorded. Status 2 means the arguments
    // were wrong: an empty text, --at without its number, --at together with --last-good, or no
    // title.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        { { "history", "xs520", "0" }, 1 },
        { { "history", "xs520", "0", "--last-good" }, 1 },
        { { "find", "斗破" }, 1 },
        { { "trend", "斗破苍穹" }, 1 },
        { { "find", "" }, 2 },
        { { "history", "xs520", "0", "--at" }, 2 },
        { { "history", "xs520", "0", "--at", "0", "--last-good" }, 2 },
        { { "trend" }, 2 },
    };
    for (const auto& [args, status] : cases) {
        std::vector<std::string> full = { "--data-dir", dir.root() };
        full.insert(full.end(), args.begin(), args.end());
        const auto r = RunCli(full);
        EXPECT_EQ(r.status, status) << args[0] << " " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(FileExists(HistoryFilePath(dir.root()))); // reading never creates it
}

TEST(HistoryCliErrors, FindAndTrendTakeOnlyTextAndQuoteWhatIsNot)
{
    TempDir dir;
    // The doubled backslashes expect the escape spelled out in the message, so the raw bytes never
    // reach the terminal: ESC [2J would clear it. Readable characters such as 斗 stay as they are.
    // The tab is valid UTF-8 but is refused as a control character.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        { { "find", "\xff\xfe" }, "TEXT \"\\xff\\xfe\" is not UTF-8 text" },
        { { "find", "a\x1b[2Jb" }, "TEXT \"a\\x1b[2Jb\" is not UTF-8 text" },
        { { "trend", "斗\xc0\x80" }, "TITLE \"斗\\xc0\\x80\" is not UTF-8 text" }, // an overlong NUL
        { { "trend", "斗破", "--author", "x\ty" }, "--author \"x\\x09y\" is not UTF-8 text" },
    };
    for (const auto& [args, error] : cases) {
        std::vector<std::string> full = { "--data-dir", dir.root() };
        full.insert(full.end(), args.begin(), args.end());
        const auto r = RunCli(full);
        // The folder has no history, which alone would give 1. Getting 2 shows that the text is
        // judged first.
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace shuhai
