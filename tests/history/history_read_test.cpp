// Reading the history where it cannot be written: a read-only or full folder, another
// program's write under way, damage a read meets, and a history that is not a file.
#include "history/history.h"

#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scan/files.h"
#include "support/damaged_file.h"
#include "support/disk_fault.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::DiskFault;
using testing::FaultName;
using testing::FolderNames;
using testing::G;
using testing::TempDir;

Clock Minutes()
{
    auto now = std::make_shared<int64_t>(1'700'000'000);
    return [now] { return *now += 60; };
}

ListSnapshot Snapshot(BookList entries)
{
    return { "xs520", G("总点击榜"), std::move(entries), "" };
}

const BookList kFirst = { G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】"), G("【仙侠】『仙逆』 作者:【耳根】") };
const BookList kSecond = { G("【仙侠】『仙逆』 作者:【耳根】"), G("『遮天』   作者:【辰东】") };

// Two snapshots of one list, in pages of 1 KB so that the file fits a tiny file system.
std::string SmallHistory(const TempDir& dir)
{
    const std::string path = HistoryFilePath(dir.root());
    History history(path, Minutes());
    history.Record(Snapshot(kFirst));
    history.Record(Snapshot(kSecond));
    history.database().Execute(
        "PRAGMA journal_mode = DELETE; PRAGMA page_size = 1024; VACUUM; PRAGMA journal_mode = WAL");
    return path;
}

// What a read of the small history gives: the list's snapshots and where 仙逆 stood.
struct Seen {
    bool read = false;
    size_t snapshots = 0;
    std::vector<int> ranks;
};

Seen ReadSmallHistory(const std::string& root, int busyTimeoutMs = History::kBusyTimeoutMs)
{
    Seen seen;
    seen.read = ReadHistory(
        root,
        [&seen](const History& history) {
            seen.snapshots = history.Snapshots("xs520", G("总点击榜")).size();
            for (const TrendPoint& point : history.Trend("仙逆", std::nullopt))
                seen.ranks.push_back(point.rank);
        },
        Minutes(), busyTimeoutMs)
                    .read;
    return seen;
}

void FillTheDisk(const std::string& folder)
{
    const int fd = ::open((folder + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) { }
    while (::write(fd, "x", 1) == 1) { }
    ::close(fd);
}

TEST(HistoryRead, AFolderThatCannotBeWrittenIsReadAndGetsNoFile)
{
    for (const DiskFault fault : { DiskFault::ReadOnly, DiskFault::Full }) {
        SCOPED_TRACE(FaultName(fault));
        TempDir dir;
        const std::string path = SmallHistory(dir);
        const std::string bytes = ReadWholeFile(path);
        const auto broken = testing::RunUnderDiskFault(fault, dir.path().string(), [&] {
            if (fault == DiskFault::Full) { // the fresh file system holds only what is put there
                WriteFileAtomic(path, bytes);
                FillTheDisk(dir.root());
            }
            const std::vector<std::string> names = FolderNames(dir.path());
            std::string broken;
            const Seen seen = ReadSmallHistory(dir.root());
            if (!seen.read || seen.snapshots != 2 || seen.ranks != std::vector<int> { 2, 1 })
                broken += "the read did not give both snapshots; ";
            const IntegrityReport now = CheckHistory(dir.root(), CheckWhen::Now, Minutes());
            if (!now.checked || !now.notice.empty())
                broken += "the check asked for did not run: " + now.notice + "; ";
            // The day's check cannot note that it ran: it waits for a folder that can.
            if (CheckHistory(dir.root(), CheckWhen::WhenDue, Minutes()).checked)
                broken += "the day's check ran; ";
            if (FolderNames(dir.path()) != names)
                broken += "files were made beside the history; ";
            if (ReadWholeFile(path) != bytes)
                broken += "the file changed; ";
            return broken;
        });
        if (!broken) {
            std::printf("skipped: this machine cannot make a %s\n", FaultName(fault));
            continue;
        }
        EXPECT_EQ(*broken, "");
    }
}

TEST(HistoryRead, AnotherProgramsWriteUnderWayHoldsNoReader)
{
    TempDir dir;
    const std::string path = SmallHistory(dir);
    sql::Database other(path, 0);
    sql::Transaction writing(other);
    other.Execute("INSERT INTO lists(site, name) VALUES('xs520', 'new')");
    // No time to wait for the lock: the reads must not need it.
    const Seen seen = ReadSmallHistory(dir.root(), 0);
    EXPECT_TRUE(seen.read);
    EXPECT_EQ(seen.snapshots, 2u);
    const IntegrityReport report = CheckHistory(dir.root(), CheckWhen::Now, Minutes(), 0);
    EXPECT_TRUE(report.checked);
    EXPECT_EQ(report.notice, "");
}

TEST(HistoryRead, DamageMetByAReadIsSetAsideAndANewHistoryStarted)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    {
        History history(path, Minutes());
        for (int i = 0; i < 20; ++i)
            history.Record(Snapshot(i % 2 ? kFirst : kSecond));
    }
    testing::NoiseAfterFirstPage(path, 1 << 20);
    const std::string damaged = ReadWholeFile(path);

    HistoryRead read = ReadHistory(dir.root(), [](const History& history) { history.Trend("仙逆", std::nullopt); });
    EXPECT_FALSE(read.read);
    EXPECT_NE(read.notice.find("is damaged (database disk image is malformed); set aside as " + path + ".damaged-"),
        std::string::npos)
        << read.notice;
    const std::vector<std::string> names = FolderNames(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "history.sqlite");
    EXPECT_EQ(ReadWholeFile(dir.root() + names[1]), damaged);

    const Seen seen = ReadSmallHistory(dir.root());
    EXPECT_TRUE(seen.read);
    EXPECT_EQ(seen.snapshots, 0u);
}

TEST(HistoryRead, DamageInAFolderThatCannotBeWrittenIsToldAndLeftInPlace)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    {
        History history(path, Minutes());
        for (int i = 0; i < 20; ++i)
            history.Record(Snapshot(kFirst));
    }
    testing::NoiseAfterFirstPage(path, 1 << 20);
    const auto broken = testing::RunUnderDiskFault(DiskFault::ReadOnly, dir.path().string(), [&]() -> std::string {
        try {
            ReadHistory(dir.root(), [](const History& history) { history.Trend("仙逆", std::nullopt); });
        } catch (const sql::Error& e) {
            const std::string told = e.what();
            return told.find("is damaged (database disk image is malformed); it is not set aside") != std::string::npos
                ? ""
                : "told: " + told;
        }
        return "the damage was not told";
    });
    if (!broken)
        GTEST_SKIP() << "this machine cannot make a read-only folder";
    EXPECT_EQ(*broken, "");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string> { "history.sqlite" });
}

TEST(HistoryRead, AHistoryThatIsNoRegularFileIsToldSoByEveryUse)
{
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } kinds[] = {
        { "folder", [](const std::string& path) { std::filesystem::create_directory(path); } },
        { "FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); } },
        { "link to /dev/null", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); } },
    };
    constexpr const char* kTold = "history.sqlite is not a regular file";
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = HistoryFilePath(dir.root());
        make(path);
        try {
            ReadHistory(dir.root(), [](const History&) {});
            ADD_FAILURE() << "read";
        } catch (const sql::Error& e) {
            EXPECT_STREQ(e.what(), kTold);
        }
        const RecordStatus status = RecordSnapshot(dir.root(), Snapshot(kFirst), Minutes());
        EXPECT_FALSE(status.recorded);
        EXPECT_NE(status.message.find(kTold), std::string::npos) << status.message;
        const IntegrityReport report = CheckHistory(dir.root(), CheckWhen::Now, Minutes());
        EXPECT_FALSE(report.checked);
        EXPECT_NE(report.notice.find(kTold), std::string::npos) << report.notice;
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string> { "history.sqlite" }); // nothing set aside
    }
}

} // namespace
} // namespace shuhai
