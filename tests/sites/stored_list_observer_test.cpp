// The observer of stored lists: told once a list's file is written, with what the fetch
// said; the newest one alive is told; a save that fails tells no one.
#include <thread>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "sites/refresh.h"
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

struct Told {
    std::string siteKey;
    int index;
    std::string dataRoot;
    BookList entries;
    std::string fetchError;
    std::string fileThen; // the stored file as it was when the observer was told
    std::thread::id thread;
};

class Observer final : public StoredListObserver {
public:
    void ListStored(const StoredList& list) noexcept override
    {
        const std::string path = CacheFilePath(list.dataRoot, list.site.folder, list.site.lists[list.index]);
        told.push_back({ list.site.key, list.index, list.dataRoot, list.entries, list.fetchError,
            FileExists(path) ? ReadWholeFile(path) : "", std::this_thread::get_id() });
    }
    std::vector<Told> told;
};

const Site& Xs520()
{
    return BuiltInSite("xs520");
}

TEST(StoredListObserver, IsToldOfEachListAfterItsFileIsWritten)
{
    TempDir dir;
    Observer observer;
    const ObservingStoredLists observing(observer);
    const RankingList list(Xs520(), 2, dir.root());
    list.Save({ G("『甲』"), G("『乙』") });
    list.Save({ G("没有") }, "HTTP 500");
    // A batch stores on its own thread: the observer is told there.
    std::thread([&] { RankingList(Xs520(), 3, dir.root()).Save({ G("『丙』") }); }).join();

    ASSERT_EQ(observer.told.size(), 3u);
    EXPECT_EQ(observer.told[0].siteKey, "xs520");
    EXPECT_EQ(observer.told[0].index, 2);
    EXPECT_EQ(observer.told[0].dataRoot, dir.root());
    EXPECT_EQ(observer.told[0].entries, (BookList { G("『甲』"), G("『乙』") }));
    EXPECT_EQ(observer.told[0].fetchError, "");
    EXPECT_EQ(observer.told[0].fileThen, G("『甲』\r\n『乙』\r\n"));
    EXPECT_EQ(observer.told[1].fetchError, "HTTP 500");
    EXPECT_EQ(observer.told[1].fileThen, G("没有\r\n"));
    EXPECT_EQ(observer.told[2].index, 3);
    EXPECT_NE(observer.told[2].thread, std::this_thread::get_id());
}

TEST(StoredListObserver, TheNewestAliveIsToldWhateverOrderTheyGoIn)
{
    TempDir dir;
    const RankingList list(Xs520(), 0, dir.root());
    Observer first, second;
    auto observingFirst = std::make_unique<ObservingStoredLists>(first);
    {
        const ObservingStoredLists observingSecond(second);
        list.Save({ G("『一』") });
    }
    list.Save({ G("『二』") });
    auto observingSecond = std::make_unique<ObservingStoredLists>(second);
    observingFirst.reset(); // the older one goes first
    list.Save({ G("『三』") });
    observingSecond.reset();
    list.Save({ G("『四』") }); // no one is told, the file is still written

    ASSERT_EQ(first.told.size(), 1u);
    EXPECT_EQ(first.told[0].entries, BookList { G("『二』") });
    ASSERT_EQ(second.told.size(), 2u);
    EXPECT_EQ(second.told[0].entries, BookList { G("『一』") });
    EXPECT_EQ(second.told[1].entries, BookList { G("『三』") });
    EXPECT_EQ(ReadWholeFile(list.path()), G("『四』\r\n"));
}

TEST(StoredListObserver, ASaveThatFailsTellsNoOne)
{
    TempDir dir;
    Observer observer;
    const ObservingStoredLists observing(observer);
    WriteFileAtomic(dir.root() + "blocked", "a file where the data folder should be");
    EXPECT_THROW(RankingList(Xs520(), 0, dir.root() + "blocked/").Save({ G("『甲』") }), FileError);
    EXPECT_TRUE(observer.told.empty());
}

} // namespace
} // namespace shuhai
