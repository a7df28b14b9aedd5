// Atomic writes beyond the single save: temporary files a killed save leaves, saves
// running beside each other, and the mode a stored file gets. Reads of a whole page.
#include <atomic>
#include <csignal>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scan/files.h"
#include "support/disk_fault.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::FolderNames;
using testing::TempDir;
using Names = std::vector<std::string>;

const std::string kBig(8 << 20, 'x');

// Starts a child that saves `path` over and over until it is killed.
pid_t StartEndlessSaves(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            WriteFileAtomic(path, kBig);
    }
    return pid;
}

// Kills the child with SIGKILL while it is writing a temporary file in `folder`.
void KillMidWrite(pid_t pid, const std::string& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        bool writing = false;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            writing |= e.path().filename() != "list.txt" && e.file_size() > 0;
        if (writing)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(TempFiles, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    TempDir dir;
    const std::string path = dir.root() + "list.txt";
    WriteFileAtomic(path, "old");
    // The kill may fall between two saves; it is tried again until a temporary is left.
    for (int attempt = 0; attempt < 20 && FolderNames(dir.path()).size() < 2; ++attempt)
        KillMidWrite(StartEndlessSaves(path), dir.path());
    ASSERT_GE(FolderNames(dir.path()).size(), 2u) << "no kill fell inside a save";

    WriteFileAtomic(dir.root() + "other.txt", "new");
    EXPECT_EQ(FolderNames(dir.path()), (Names { "list.txt", "other.txt" }));
    const std::string kept = ReadWholeFile(path);
    EXPECT_TRUE(kept == "old" || kept == kBig);
}

TEST(TempFiles, ATemporaryIsRemovedOnlyWhenNoWriterHoldsIt)
{
    TempDir dir;
    const std::string temp = dir.root() + "a.txt.Zq81Lm";
    WriteFileAtomic(temp, "half a list"); // what a save left, no writer behind it
    const int held = ::open(temp.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // as its writer would while it writes

    WriteFileAtomic(dir.root() + "b.txt", "1");
    EXPECT_EQ(FolderNames(dir.path()), (Names { "a.txt.Zq81Lm", "b.txt" }));
    ::close(held);
    WriteFileAtomic(dir.root() + "b.txt", "2");
    EXPECT_EQ(FolderNames(dir.path()), (Names { "b.txt" }));
}

TEST(TempFiles, FilesOfOtherKindsAreNotTemporaries)
{
    TempDir dir;
    // Names a save never makes for a ".txt" file: another kind, a short or odd tag.
    const Names others = { "notes.htm.Ab12Cd", "list.txt.Ab12C", "list.txt.Ab-2Cd", "list.txtAb12Cd", "path.txt" };
    for (const auto& name : others)
        WriteFileAtomic(dir.root() + name, "keep");
    WriteFileAtomic(dir.root() + "list.txt", "list");
    Names expected = others;
    expected.push_back("list.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(dir.path()), expected);
}

TEST(TempFiles, SavesInOneFolderFromTwoProcessesBothSucceed)
{
    TempDir dir;
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            for (int i = 0; i < 30; ++i)
                WriteFileAtomic(dir.root() + "child.txt", kBig);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    for (int i = 0; i < 300; ++i)
        WriteFileAtomic(dir.root() + "parent.txt", std::to_string(i));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the child failed";
    EXPECT_EQ(ReadWholeFile(dir.root() + "child.txt"), kBig);
    EXPECT_EQ(FolderNames(dir.path()), (Names { "child.txt", "parent.txt" }));
}

TEST(FileMode, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    struct Case {
        mode_t umask;
        int earlier; // -1: no earlier file
        mode_t expected;
    };
    for (const Case c : { Case { 077, 0600, 0600 }, Case { 077, 0640, 0640 }, Case { 022, 0600, 0600 },
             Case { 077, -1, 0600 }, Case { 027, -1, 0640 }, Case { 022, -1, 0644 } }) {
        std::ostringstream trace;
        trace << std::oct << "umask " << c.umask << ", earlier mode " << c.earlier;
        SCOPED_TRACE(trace.str());
        TempDir dir;
        const std::string path = dir.root() + "list.txt";
        if (c.earlier >= 0) {
            WriteFileAtomic(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.earlier)), 0);
        }
        const mode_t before = ::umask(c.umask);
        WriteFileAtomic(path, "new");
        ::umask(before);
        struct stat st { };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << "mode " << (st.st_mode & 07777);
    }
}

TEST(FileBytes, EveryKindOfFileGivesItsBytes)
{
    TempDir dir;
    const std::string page = dir.root() + "page.html";
    const std::string bytes = kBig + std::string("\0\xCA\xE9 end", 7);
    WriteFileAtomic(page, bytes);
    EXPECT_EQ(FileBytes(page).view(), bytes);
    WriteFileAtomic(page, "");
    EXPECT_EQ(FileBytes(page).view(), "");

    // A pipe is read to its end.
    const std::string fifo = dir.root() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(::write(fd, "0123456789", 10), 10);
        ::close(fd);
    });
    const FileBytes piped(fifo);
    writer.join();
    EXPECT_EQ(piped.view(), "0123456789012345678901234567890123456789");

    try {
        FileBytes missing(dir.root() + "none.html");
        ADD_FAILURE() << "a missing file gave bytes";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("none.html\": No such file"), std::string::npos) << e.what();
    }
}

TEST(FileBytes, AFileOrDeviceBeyondTheBoundIsAnError)
{
    TempDir dir;
    const std::string page = dir.root() + "page.html";
    WriteFileAtomic(page, std::string(1000, 'x'));
    EXPECT_EQ(FileBytes(page, 1000).view().size(), 1000u);
    for (const std::string& path : { page, std::string("/dev/zero") }) {
        try {
            FileBytes bytes(path, 999);
            ADD_FAILURE() << path << " gave " << bytes.view().size() << " bytes";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
        }
    }
}

// Another process cutting the file short while it is read: never a fault that ends the
// program, and never less than the whole file given as if it were the file.
TEST(FileBytes, AFileCutShortWhileReadIsAnErrorOrWhole)
{
    TempDir dir;
    const std::string page = dir.root() + "page.html";
    const std::string bytes(16 << 20, 'x');
    WriteFileAtomic(page, bytes);
    std::atomic<bool> done { false };
    std::thread cutter([&] {
        while (!done) {
            const int fd = ::open(page.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::ftruncate(fd, 4096), 0);
            EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
            ::close(fd);
        }
    });
    int whole = 0;
    for (int i = 0; i < 50; ++i) {
        try {
            const FileBytes read(page);
            EXPECT_TRUE(read.view().size() == 4096 || read.view().size() == bytes.size()) << read.view().size();
            EXPECT_EQ(read.view().find('\x01'), std::string_view::npos); // every byte is there to be read
            whole += read.view().size() == bytes.size() ? 1 : 0;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
        }
    }
    done = true;
    cutter.join();
    SUCCEED() << whole << " of 50 reads saw the whole file";
}

} // namespace
} // namespace shuhai
