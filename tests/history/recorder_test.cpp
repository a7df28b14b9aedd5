// The history's recorder: every list stored while it lives becomes a snapshot, with its
// movement and the history's message handed on; the stored file never waits on it.
#include <gtest/gtest.h>

#include "history/recorder.h"
#include "scan/files.h"
#include "sites/site_table.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;

const BookList kFirst = { G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】"), G("【仙侠】『仙逆』 作者:【耳根】") };
const BookList kSecond = { G("【仙侠】『仙逆』 作者:【耳根】"), G("【历史】『大唐』   作者:【甲】") };

struct Outcome {
    std::string siteKey;
    RecordStatus status;
};

class Recorder : public ::testing::Test {
protected:
    HistoryRecorder::Told Keep()
    {
        return [this](const StoredList& list, const RecordStatus& status) {
            outcomes.push_back({ list.site.key, status });
        };
    }
    TempDir dir;
    const RankingList list { *FindSite("xs520"), 0, dir.root() };
    std::vector<Outcome> outcomes;
    int64_t now = 1'700'000'000;
    Clock clock = [this] { return now += 60; };
};

TEST_F(Recorder, EveryStoredListIsASnapshotWithItsMovement)
{
    {
        const HistoryRecorder recorder(Keep(), clock);
        list.Save(kFirst);
        list.Save(kSecond);
        list.Save({ G("没有") }, "HTTP 500");
    }
    list.Save(kFirst); // after the recorder is gone nothing is recorded

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].siteKey, "xs520");
    EXPECT_TRUE(outcomes[0].status.recorded);
    EXPECT_FALSE(outcomes[0].status.movement); // nothing to compare with yet
    ASSERT_TRUE(outcomes[1].status.movement);
    EXPECT_EQ(SummaryText(*outcomes[1].status.movement), "新上榜 1 · 上升 1 · 下降 0 · 跌出 1");
    EXPECT_FALSE(outcomes[2].status.movement);

    const History history(HistoryFilePath(dir.root()));
    const auto snapshots = history.Snapshots("xs520", FindSite("xs520")->lists[0]);
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[0].failure, "HTTP 500");
    EXPECT_EQ(history.Entries(snapshots[1].id), kSecond);
    EXPECT_EQ(history.Entries(snapshots[2].id), kFirst);
}

TEST_F(Recorder, ADamagedHistoryIsSaidAndTheListIsStoredAnyway)
{
    WriteFileAtomic(HistoryFilePath(dir.root()), std::string(4096, 'x'));
    const HistoryRecorder recorder(Keep(), clock);
    list.Save(kFirst);
    EXPECT_EQ(ReadWholeFile(list.path()), kFirst[0] + "\r\n" + kFirst[1] + "\r\n");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].status.recorded);
    EXPECT_NE(outcomes[0].status.message.find("damaged"), std::string::npos) << outcomes[0].status.message;
}

} // namespace
} // namespace shuhai
