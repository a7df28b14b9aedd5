// The history's recorder: every list stored while it lives becomes a snapshot, with its
// movement and the history's message handed on; the stored file never waits on it.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "history/recorder.h"
#include "scan/files.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;
using testing::TempDir;

// From kFirst to kSecond 仙逆 rises from 2 to 1, 大唐 is new and 斗破苍穹 drops out. The way back gives
// one new, one down and one dropped. The summaries expected below are these two.
const BookList kFirst = { G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】"), G("【仙侠】『仙逆』 作者:【耳根】") };
const BookList kSecond = { G("【仙侠】『仙逆』 作者:【耳根】"), G("【历史】『大唐』   作者:【甲】") };

using std::chrono::steady_clock;

struct Outcome {
    std::string siteKey;
    uint64_t save;
    RecordStatus status;
    std::thread::id thread;
};

// Another program's write under way: the history's write lock held.
struct BusyHistory {
    // The order of the two members matters: the transaction needs the open connection when it
    // begins, and being declared second it is ended before the connection closes. The lock lasts
    // as long as the object.
    explicit BusyHistory(const std::string& path)
        : other(path, 0)
        , writing(other)
    {
    }
    sql::Database other;
    sql::Transaction writing;
};

class Recorder : public ::testing::Test {
protected:
    // The callback may run on the recorder's thread while the test reads, hence the lock. It keeps
    // a pointer to the fixture, which outlives any recorder made inside a test. The thread's id is
    // noted to show where the report came from.
    HistoryRecorder::Told Keep()
    {
        return [this](const StoredList& list, uint64_t save, const RecordStatus& status) {
            const std::lock_guard lock(outcomesLock);
            outcomes.push_back({ list.site.key, save, status, std::this_thread::get_id() });
        };
    }
    // For polling while a recorder is alive. Once the recorder is gone, nothing more is added and
    // the tests read `outcomes` directly.
    size_t Told()
    {
        const std::lock_guard lock(outcomesLock);
        return outcomes.size();
    }
    std::string Path() const { return HistoryFilePath(dir.root()); }
    std::string Stored() const { return ReadWholeFile(list.path()); }
    // The stored form of a list, one entry a line with CR LF endings. It needs at least two
    // entries and writes just the first two.
    static std::string FileOf(const BookList& entries) { return entries[0] + "\r\n" + entries[1] + "\r\n"; }
    SaveOutcome Save(ListRecorder& recorder, const BookList& entries, std::string fetchError = {}) const
    {
        ListResult result;
        result.entries = entries;
        result.fetchError = std::move(fetchError);
        return list.Save(result, &recorder);
    }

    // The list below takes its folder from this member, so it has to be declared first.
    TempDir dir;
    const RankingList list { BuiltInSite("xs520"), 0, dir.root() };
    std::mutex outcomesLock; // told on the recorder's thread
    std::vector<Outcome> outcomes;
    int64_t now = 1'700'000'000;
    // Counts in the fixture's `now`, so copies of the clock share one time and a later snapshot
    // gets a later one.
    Clock clock = [this] { return now += 60; };
};

TEST_F(Recorder, EveryStoredListIsASnapshotWithItsMovement)
{
    {
        // With RecordOn::StoringThread the snapshot is taken within Save, and its report is there
        // when Save returns.
        HistoryRecorder recorder(Keep(), RecordOn::StoringThread, clock);
        Save(recorder, kFirst);
        Save(recorder, kSecond);
        Save(recorder, { G("没有") }, "HTTP 500");
    }

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].siteKey, "xs520");
    EXPECT_TRUE(outcomes[0].status.recorded);
    EXPECT_FALSE(outcomes[0].status.movement); // nothing to compare with yet
    ASSERT_TRUE(outcomes[1].status.movement);
    EXPECT_EQ(SummaryText(*outcomes[1].status.movement), "新上榜 1 · 上升 1 · 下降 0 · 跌出 1");
    // A failed fetch is recorded but has no movement; compared as a list, it would show both books
    // as dropped.
    EXPECT_FALSE(outcomes[2].status.movement);

    const History history(HistoryFilePath(dir.root()));
    const auto snapshots = history.Snapshots("xs520", BuiltInSite("xs520").lists[0]);
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[0].failure, "HTTP 500");
    EXPECT_EQ(history.Entries(snapshots[1].id), kSecond);
    EXPECT_EQ(history.Entries(snapshots[2].id), kFirst);
}

TEST_F(Recorder, ADamagedHistoryIsSaidAndTheListIsStoredAnyway)
{
    // Bytes that are no database. The history is put aside and begun again, and the status says so
    // while still counting as recorded.
    WriteFileAtomic(HistoryFilePath(dir.root()), std::string(4096, 'x'));
    HistoryRecorder recorder(Keep(), RecordOn::StoringThread, clock);
    Save(recorder, kFirst);
    EXPECT_EQ(Stored(), FileOf(kFirst));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].status.recorded);
    EXPECT_NE(outcomes[0].status.message.find("damaged"), std::string::npos) << outcomes[0].status.message;
}

TEST_F(Recorder, OnItsOwnThreadASaveNeverWaitsForABusyHistoryAndTheOrderIsKept)
{
    History { Path() }; // an existing history, in WAL mode
    auto busy = std::make_unique<BusyHistory>(Path());
    std::vector<uint64_t> saves;
    {
        HistoryRecorder recorder(Keep(), RecordOn::OwnThread, clock);
        const auto start = steady_clock::now();
        saves.push_back(Save(recorder, kFirst).snapshot.save);
        // Had Save waited for the lock, it would have taken about the whole time-out; half of it
        // leaves a wide margin on either side.
        EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(History::kBusyTimeoutMs / 2));
        EXPECT_EQ(Stored(), FileOf(kFirst));
        // The lock is kept until the first list has been reported. Released earlier, it could let
        // that list be recorded after all, and the failure expected below would not come.
        while (Told() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        busy.reset();
        saves.push_back(Save(recorder, kSecond).snapshot.save);
        saves.push_back(Save(recorder, kFirst).snapshot.save);
    } // the lists still held are recorded before the recorder goes

    ASSERT_EQ(outcomes.size(), 3u);
    // Each report names its save, recorded or not, so that its owner finds the rows of it.
    EXPECT_TRUE(saves[0] != saves[1] && saves[1] != saves[2] && saves[0] != saves[2]);
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i].save, saves[i]) << i;
    EXPECT_NE(outcomes[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(outcomes[0].status.recorded);
    EXPECT_NE(outcomes[0].status.message.find("busy"), std::string::npos) << outcomes[0].status.message;
    EXPECT_TRUE(outcomes[1].status.recorded);
    // kFirst was not recorded, so kSecond is the first snapshot in the history and has nothing to
    // be compared with.
    EXPECT_FALSE(outcomes[1].status.movement);
    ASSERT_TRUE(outcomes[2].status.movement); // against kSecond, recorded before it
    EXPECT_EQ(SummaryText(*outcomes[2].status.movement), "新上榜 1 · 上升 0 · 下降 1 · 跌出 1");
    const History history(Path());
    const auto snapshots = history.Snapshots("xs520", BuiltInSite("xs520").lists[0]);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(history.Entries(snapshots[0].id), kFirst);
    EXPECT_EQ(history.Entries(snapshots[1].id), kSecond);
}

TEST_F(Recorder, GoingWhileTheHistoryStaysBusyWaitsNoLongerThanTheTimeOutInAll)
{
    History { Path() };
    const BusyHistory busy(Path());
    // Held in an optional so that the test can destroy it at a chosen moment and time that.
    std::optional<HistoryRecorder> recorder(std::in_place, Keep(), RecordOn::OwnThread, clock);
    // Odd turns save kFirst, even ones kSecond, so the last of the four is kFirst, which the file
    // must hold at the end. No two neighbours are equal.
    for (int i = 0; i < 4; ++i)
        Save(*recorder, i % 2 ? kFirst : kSecond);
    const auto start = steady_clock::now();
    // Going waits for the lists still held, but they share one time-out among them. The extra
    // second above that limit allows for a slow machine.
    recorder.reset();
    // One list after another would wait four time-outs.
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(History::kBusyTimeoutMs + 1000));
    ASSERT_EQ(outcomes.size(), 4u); // every list is told, none recorded
    for (const Outcome& outcome : outcomes)
        EXPECT_FALSE(outcome.status.recorded);
    EXPECT_EQ(Stored(), FileOf(kFirst));
}

TEST_F(Recorder, SaidAtOnceASnapshotSaysWhetherItWasRecordedAndACancelWaitsNoLongerForTheHistory)
{
    HistoryRecorder recorder(Keep(), RecordOn::StoringThread, clock);
    // Saved before the lock is taken, so its fate is known on return and is a success. The same
    // recorder then meets the busy history.
    EXPECT_EQ(Save(recorder, kFirst).snapshot.fate, SnapshotFate::Recorded);

    History { Path() };
    const BusyHistory busy(Path());
    // Set before the save begins. It cuts the wait for the history short, well under the time-out,
    // but does not stop the list itself from being stored.
    const CancelFlag cancelled { true };
    ListResult second;
    second.entries = kSecond;
    const auto start = steady_clock::now();
    const SaveOutcome saved = list.Save(second, &recorder, &cancelled);
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(History::kBusyTimeoutMs / 2));
    EXPECT_EQ(saved.snapshot.fate, SnapshotFate::Skipped);
    EXPECT_NE(saved.snapshot.why.find("busy"), std::string::npos) << saved.snapshot.why;
    EXPECT_EQ(Stored(), FileOf(kSecond)); // the save happens all the same
}

TEST_F(Recorder, OnItsOwnThreadASnapshotOfAFileReplacedMeanwhileIsSkipped)
{
    std::optional<HistoryRecorder> recorder(std::in_place, Keep(), RecordOn::OwnThread, clock);
    std::promise<void> release;
    // The future is shared because a function object must be copyable and a plain future is not.
    // The read blocks the recorder's thread, so whatever is saved next stays queued until the
    // promise is kept.
    recorder->Read([held = release.get_future().share()] { held.wait(); }); // holds the thread
    const SaveOutcome first = Save(*recorder, kFirst);
    EXPECT_EQ(first.snapshot.fate, SnapshotFate::Queued);
    WriteFileAtomic(list.path(), FileOf(kSecond)); // another program's refresh, recorded by it
    EXPECT_EQ(Save(*recorder, { G("没有") }, "HTTP 500").snapshot.fate, SnapshotFate::Queued);
    // Must come before the reset: the recorder cannot finish while its thread is held in that
    // read.
    release.set_value();
    recorder.reset();

    ASSERT_EQ(outcomes.size(), 2u);
    // When its turn came, the file no longer held kFirst, so the queued list was told as skipped.
    // kSecond was written past the recorder and is not in this history either, which leaves the
    // failure as the one snapshot.
    EXPECT_FALSE(outcomes[0].status.recorded);
    EXPECT_NE(outcomes[0].status.message.find("replaced"), std::string::npos) << outcomes[0].status.message;
    EXPECT_EQ(outcomes[0].save, first.snapshot.save);
    EXPECT_TRUE(outcomes[1].status.recorded); // a failure does not claim to be the file
    const History history(Path());
    const auto snapshots = history.Snapshots("xs520", BuiltInSite("xs520").lists[0]);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].failure, "HTTP 500");
}

TEST_F(Recorder, AReadSeesTheListsStoredBeforeItAndIsDroppedWhenTheRecorderGoes)
{
    History { Path() };
    auto busy = std::make_unique<BusyHistory>(Path());
    std::optional<HistoryRecorder> recorder(std::in_place, Keep(), RecordOn::OwnThread, clock);
    Save(*recorder, kFirst);
    Save(*recorder, kSecond);
    // Set last in the read, after the two plain variables. Once the test sees it true, their
    // values are visible to it without a lock.
    std::atomic<bool> read = false;
    std::thread::id readOn;
    size_t snapshotsRead = 0;
    recorder->Read([&] {
        readOn = std::this_thread::get_id();
        snapshotsRead = History(Path()).Snapshots("xs520", BuiltInSite("xs520").lists[0]).size();
        read = true;
    });
    busy.reset();
    while (!read)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both lists were queued before the read, and it sees both: work on the recorder's thread
    // keeps the order in which it was handed over.
    EXPECT_EQ(snapshotsRead, 2u);
    EXPECT_NE(readOn, std::this_thread::get_id());

    // Going, the recorder still tries the list it holds, and reads nothing for nobody.
    busy = std::make_unique<BusyHistory>(Path());
    Save(*recorder, kFirst);
    bool readLate = false;
    recorder->Read([&] { readLate = true; });
    // The list still held is tried and reported, which makes the third outcome, while the read
    // behind it is thrown away unrun.
    recorder.reset();
    EXPECT_FALSE(readLate);
    EXPECT_EQ(outcomes.size(), 3u);
}

TEST_F(Recorder, IdleWorkWaitsForEveryListAndReadAndOnlyTheNewestRuns)
{
    std::optional<HistoryRecorder> recorder(std::in_place, Keep(), RecordOn::OwnThread, clock);
    std::promise<void> release;
    std::mutex orderLock;
    std::vector<std::string> order;
    const auto note = [&](const char* what) {
        const std::lock_guard lock(orderLock);
        order.push_back(what);
    };
    std::promise<void> idleDone;
    // Keeps the thread occupied until everything below is queued, so that the order of running is
    // decided by the recorder and not by chance.
    recorder->Read([&, held = release.get_future().share()] { held.wait(); }); // holds the thread
    recorder->WhenIdle([&] { note("replaced idle work"); });
    Save(*recorder, kFirst);
    recorder->Read([&] { note("read"); });
    // Takes the place of the idle work given above, which then never runs.
    recorder->WhenIdle([&] {
        note("newest idle work");
        idleDone.set_value();
    });
    // Handed over after the idle work and still run before it: idle work waits for whatever is
    // queued, not just for what came earlier.
    recorder->Read([&] { note("second read"); });
    release.set_value();
    // The last note is made before this promise is kept, so `order` can be compared without its
    // lock.
    idleDone.get_future().wait();
    EXPECT_EQ(order, (std::vector<std::string> { "read", "second read", "newest idle work" }));
    EXPECT_EQ(Told(), 1u);

    // Going, the recorder drops the idle work it has not begun.
    auto busy = std::make_unique<BusyHistory>(Path());
    Save(*recorder, kSecond); // waits for the busy history until the recorder goes
    recorder->WhenIdle([&] { note("too late"); });
    recorder.reset();
    EXPECT_EQ(order.size(), 3u);
}

} // namespace
} // namespace shuhai
