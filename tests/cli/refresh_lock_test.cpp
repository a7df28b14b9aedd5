// Programs refreshing the same lists at once, and a batch cancelled while another program
// holds the history: the stored file is the one of the list's newest snapshot unless a
// skipped snapshot was reported for it, and a cancel does not wait for the history.
#include <poll.h>
#include <sys/inotify.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "history/history.h"
#include "scan/cache_file.h"
#include "scan/files.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::LoopbackHttpServer;
using testing::RunCli;
using testing::TempDir;

// 小说520 on loopback, every answer a list of its own: one book's title counts the pages
// served.
class ChangingXs520 {
    // Before the server, so that they outlive the threads that answer with them.
    const std::string base_ = testing::ReadFixture("xs520/00-wellformed.html");
    std::atomic<int> served_ { 0 };

public:
    ChangingXs520()
    {
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request&, httplib::Response& res) {
            std::string page = base_;
            page.replace(page.find(G("重生之路")), G("重生之路").size(), G("书") + std::to_string(++served_));
            res.set_content(page, "text/html");
        });
        server.Start();
    }
    LoopbackHttpServer server;
};

const Site& Xs520()
{
    return testing::BuiltInSite("xs520");
}

// The lists ("xs520 3") whose snapshots a batch reported as not recorded.
std::set<std::string> SkippedIn(const std::string& err)
{
    std::set<std::string> skipped;
    const std::regex line("snapshots not recorded \\(([^)]*)\\)");
    for (auto match = std::sregex_iterator(err.begin(), err.end(), line); match != std::sregex_iterator(); ++match) {
        const std::string names = (*match)[1];
        const std::regex name("[^,]+");
        for (auto one = std::sregex_iterator(names.begin(), names.end(), name); one != std::sregex_iterator(); ++one)
            skipped.insert(std::regex_replace(one->str(), std::regex("^ +"), ""));
    }
    return skipped;
}

TEST(RefreshLock, AfterEightProgramsRefreshTheSameListsEachFileIsItsNewestSnapshot)
{
    ChangingXs520 site;
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + site.server.host() + "\nMinIntervalMs=0\n");
    // Eight programs at once, each refreshing every list twice.
    std::vector<testing::ProcessResult> runs(16);
    std::vector<std::thread> programs;
    for (size_t p = 0; p < 8; ++p)
        programs.emplace_back([&runs, &dir, p] {
            for (size_t round = 0; round < 2; ++round)
                runs[p * 2 + round] = RunCli({ "--data-dir", dir.root(), "refresh", "xs520", "all" });
        });
    for (std::thread& program : programs)
        program.join();

    std::set<std::string> skipped;
    for (const auto& run : runs) {
        EXPECT_EQ(run.status, 0) << run.err;
        const std::set<std::string> own = SkippedIn(run.err);
        skipped.insert(own.begin(), own.end());
    }
    const History history(HistoryFilePath(dir.root()));
    for (size_t i = 0; i < Xs520().lists.size(); ++i) {
        const std::string name = "xs520 " + std::to_string(i);
        if (skipped.count(name) > 0)
            continue;
        SCOPED_TRACE(name);
        const auto snapshots = history.Snapshots("xs520", Xs520().lists[i]);
        ASSERT_EQ(snapshots.size(), runs.size());
        const BookList stored = LoadCacheFile(CacheFilePath(dir.root(), Xs520().folder, Xs520().lists[i]));
        EXPECT_EQ(history.Entries(snapshots[0].id), stored);
    }
    EXPECT_LT(skipped.size(), Xs520().lists.size()); // something was compared
}

// Waits until a file named `name` is written into `folder`, which is being watched.
class FileWritten {
public:
    explicit FileWritten(const std::string& folder)
        : fd_(::inotify_init1(IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWritten() { ::close(fd_); }

    // False when no such event came within the bound (a fault of the program under test).
    bool Await(const std::string& name)
    {
        alignas(inotify_event) char buffer[4096];
        pollfd ready { fd_, POLLIN, 0 };
        while (::poll(&ready, 1, 30'000) == 1) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

TEST(RefreshLock, ACancelledBatchStopsWaitingForABusyHistoryAndTheNextRefreshRecords)
{
    ChangingXs520 site;
    TempDir dir;
    WriteFileAtomic(dir.root() + "hosts.ini", "HostXs520=" + site.server.host() + "\nMinIntervalMs=0\n");
    const std::string folder = CacheFolderPath(dir.root(), Xs520().folder);
    CreateFolders(folder);
    History { HistoryFilePath(dir.root()) };
    auto other = std::make_unique<sql::Database>(HistoryFilePath(dir.root()), 0);
    auto writing = std::make_unique<sql::Transaction>(*other); // another program writes

    FileWritten written(folder);
    std::chrono::steady_clock::time_point signalled;
    std::thread signaller;
    const auto r = RunCli({ "--data-dir", dir.root(), "refresh", "xs520", "all" }, -1, [&](pid_t pid) {
        signaller = std::thread([&, pid] {
            // The first list is stored: its snapshot now waits for the history.
            const std::string path = CacheFilePath(dir.root(), Xs520().folder, Xs520().lists[0]);
            ASSERT_TRUE(written.Await(path.substr(path.rfind('/') + 1)));
            signalled = std::chrono::steady_clock::now();
            ::kill(pid, SIGINT);
        });
    });
    const auto ended = std::chrono::steady_clock::now();
    signaller.join();

    EXPECT_EQ(r.status, 130) << r.err;
    // Each list left would otherwise wait the history's whole time-out.
    EXPECT_LT(ended - signalled, std::chrono::milliseconds(1000)) << r.err;
    EXPECT_TRUE(SkippedIn(r.err).count("xs520 0") > 0) << r.err;
    EXPECT_NE(r.err.find("busy"), std::string::npos) << r.err;
    EXPECT_TRUE(FileExists(CacheFilePath(dir.root(), Xs520().folder, Xs520().lists[0])));

    writing.reset();
    other.reset();
    EXPECT_EQ(RunCli({ "--data-dir", dir.root(), "refresh", "xs520", "0" }).status, 0);
    const History history(HistoryFilePath(dir.root()));
    const auto snapshots = history.Snapshots("xs520", Xs520().lists[0]);
    ASSERT_EQ(snapshots.size(), 1u); // the skipped one is not there, the next one is
    EXPECT_EQ(
        history.Entries(snapshots[0].id), LoadCacheFile(CacheFilePath(dir.root(), Xs520().folder, Xs520().lists[0])));
}

} // namespace
} // namespace shuhai
