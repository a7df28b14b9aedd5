// Saving a refreshed list: a failed refresh keeps a stored list with entries, the file
// is written and handed to the recorder under the list's lock, and the outcome says
// what became of the snapshot.
#include <thread>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "scan/list_lock.h"
#include "sites/refresh.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;

struct Handed {
    int index;
    BookList entries;
    std::string fetchError;
    std::string fileThen; // the stored file as it was when the recorder got the list
    bool lockedThen; // whether the list's lock was held meanwhile
};

class KeepingRecorder final : public ListRecorder {
public:
    SnapshotOutcome Record(const StoredList& list, const CancelFlag*) noexcept override
    {
        const std::string path = CacheFilePath(list.dataRoot, list.site.folder, list.site.lists[list.index]);
        const ListLock probe(list.dataRoot, path, nullptr, std::chrono::milliseconds(0));
        handed.push_back(
            { list.index, list.entries, list.fetchError, FileExists(path) ? ReadWholeFile(path) : "", !probe.held() });
        return { SnapshotFate::Recorded, {}, 1'700'000'000 };
    }
    std::vector<Handed> handed;
};

const Site& Xs520()
{
    return testing::BuiltInSite("xs520");
}

ListResult Gave(BookList entries, std::string fetchError = {}, FrameCheck endedBy = FrameCheck::None)
{
    ListResult result;
    result.entries = std::move(entries);
    result.fetchError = std::move(fetchError);
    result.failure = FrameFailure(endedBy, "www.xs520.com");
    return result;
}

TEST(SaveList, AFailedRefreshKeepsAStoredListWithEntries)
{
    const std::string none = G("没有\r\n");
    const std::string two = G("『甲』\r\n『乙』\r\n");
    struct Case {
        const char* what;
        std::optional<std::string> before; // the stored file, when there is one
        ListResult refresh;
        std::string after;
        bool kept;
    };
    const Case cases[] = {
        { "fetch failed over a list", two, Gave({ G("没有") }, "HTTP 500"), two, true },
        { "page without the list over a list", two, Gave({ G("没有") }, {}, FrameCheck::Anchor), two, true },
        { "fetch failed, nothing stored yet", std::nullopt, Gave({ G("没有") }, "HTTP 500"), none, false },
        { "fetch failed over 没有", none, Gave({ G("没有") }, "HTTP 500"), none, false },
        { "fetch failed over an empty list", "", Gave({ G("没有") }, "HTTP 500"), none, false },
        { "an empty list by the site's rules", two, Gave({}, {}, FrameCheck::FirstRow), "", false },
        { "new entries", two, Gave({ G("『丙』") }), G("『丙』\r\n"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const RankingList list(Xs520(), 1, dir.root());
        if (c.before) {
            CreateFolders(CacheFolderPath(dir.root(), Xs520().folder));
            WriteFileAtomic(list.path(), *c.before);
        }
        KeepingRecorder recorder;
        const SaveOutcome saved = list.Save(c.refresh, &recorder);
        EXPECT_EQ(ReadWholeFile(list.path()), c.after);
        EXPECT_EQ(saved.kept, c.kept);
        if (c.kept) {
            EXPECT_GT(saved.keptSince, 0);
        }
        // The history hears of every refresh, the failed ones with their reason.
        ASSERT_EQ(recorder.handed.size(), 1u);
        EXPECT_EQ(recorder.handed[0].entries, c.refresh.entries);
        EXPECT_EQ(recorder.handed[0].fetchError, c.refresh.failureText());
        EXPECT_EQ(saved.snapshot.fate, SnapshotFate::Recorded);
    }
}

TEST(SaveList, TheRecorderGetsTheListUnderItsLockWithTheFileWritten)
{
    TempDir dir;
    KeepingRecorder recorder;
    const RankingList list(Xs520(), 2, dir.root());
    list.Save(Gave({ G("『甲』"), G("『乙』") }), &recorder);
    // A batch saves on its own thread; the lock holds there too.
    std::thread([&] { RankingList(Xs520(), 3, dir.root()).Save(Gave({ G("『丙』") }), &recorder); }).join();

    ASSERT_EQ(recorder.handed.size(), 2u);
    EXPECT_EQ(recorder.handed[0].index, 2);
    EXPECT_EQ(recorder.handed[0].fileThen, G("『甲』\r\n『乙』\r\n"));
    EXPECT_TRUE(recorder.handed[0].lockedThen);
    EXPECT_EQ(recorder.handed[1].fileThen, G("『丙』\r\n"));
    EXPECT_TRUE(recorder.handed[1].lockedThen);
    // The lock goes with the save.
    EXPECT_TRUE(ListLock(dir.root(), list.path(), nullptr, std::chrono::milliseconds(0)).held());
}

TEST(SaveList, WithoutARecorderOrItsLockTheSnapshotIsSkippedAndTheListStillStored)
{
    TempDir dir;
    const RankingList list(Xs520(), 0, dir.root());
    const SaveOutcome alone = list.Save(Gave({ G("『一』") }));
    EXPECT_EQ(alone.snapshot.fate, SnapshotFate::Skipped);
    EXPECT_FALSE(alone.snapshot.why.empty());

    // Another holder of the list's lock, and a cancelled refresh that waits no longer.
    KeepingRecorder recorder;
    const ListLock other(dir.root(), list.path());
    ASSERT_TRUE(other.held());
    const CancelFlag cancelled { true };
    const SaveOutcome saved = list.Save(Gave({ G("『二』") }), &recorder, &cancelled);
    EXPECT_EQ(saved.snapshot.fate, SnapshotFate::Skipped);
    EXPECT_NE(saved.snapshot.why.find("cancelled"), std::string::npos) << saved.snapshot.why;
    EXPECT_TRUE(recorder.handed.empty());
    EXPECT_EQ(ReadWholeFile(list.path()), G("『二』\r\n"));
}

TEST(SaveList, ASaveThatFailsRecordsNothing)
{
    TempDir dir;
    KeepingRecorder recorder;
    WriteFileAtomic(dir.root() + "blocked", "a file where the data folder should be");
    EXPECT_THROW(RankingList(Xs520(), 0, dir.root() + "blocked/").Save(Gave({ G("『甲』") }), &recorder), FileError);
    EXPECT_TRUE(recorder.handed.empty());
}

} // namespace
} // namespace shuhai
