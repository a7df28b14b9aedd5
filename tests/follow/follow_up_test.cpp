// The follow-up of refreshes: events found once a snapshot, kept in the history, and the
// list's feed written.
#include "follow/follow_up.h"

#include <gtest/gtest.h>

#include "follow/follows.h"
#include "history/event_log.h"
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

std::string Book(const std::string& title)
{
    return G("『" + title + "』   作者:【某人】");
}

class FollowUpTest : public ::testing::Test {
protected:
    void Record(const BookList& entries, const std::string& fetchError = {}, const EntryFields& fields = {})
    {
        now_ += 3600;
        History(HistoryFilePath(dir_.root()), [this] {
            return now_;
        }).Record({ "xs520", list(), entries, fetchError, fields });
    }
    FollowUpReport Follow()
    {
        return FollowUp(dir_.root(), { { &site(), 0 } }, {}, [this] { return now_; });
    }
    const Site& site() const { return BuiltInSite("xs520"); }
    const std::string& list() const { return site().lists[0]; }
    std::vector<std::string> Texts(const FollowUpReport& report)
    {
        std::vector<std::string> texts;
        for (const ToldEvent& told : report.events)
            texts.push_back(told.text);
        return texts;
    }

    testing::TempDir dir_;
    int64_t now_ = 1'800'000'000;
};

TEST_F(FollowUpTest, EventsOnceASnapshotRecordedAndFed)
{
    SaveFollows(FollowsFilePath(dir_.root()), { BookFollow("甲", std::nullopt), KeywordFollow("丙") });
    Record({ Book("乙"), Book("甲") });
    EXPECT_TRUE(Follow().events.empty()) << "the first snapshot has nothing to compare with";

    Record({ Book("甲"), Book("丙"), Book("乙") });
    const FollowUpReport report = Follow();
    const std::string list = GbkToUtf8(this->list());
    EXPECT_EQ(Texts(report),
        (std::vector<std::string> { "『甲』上升 1 名：小说520 · " + list + " 第 1 名（原第 2 名）",
            "『丙』新上榜：小说520 · " + list + " 第 2 名" }));
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(Follow().events.empty()) << "never told twice for the same snapshot";

    Record({ Book("丁") }, "connection refused");
    EXPECT_TRUE(Follow().events.empty()) << "a failed refresh tells nothing";
    Record({ Book("乙"), Book("丙") });
    EXPECT_EQ(Texts(Follow()), (std::vector<std::string> { "『甲』跌出：小说520 · " + list + "（原第 1 名）" }))
        << "compared with the last good snapshot";

    const History history(HistoryFilePath(dir_.root()));
    const std::vector<ListEvent> recorded = EventsSince(history, 0);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].time, 1'800'007'200);
    EXPECT_EQ(recorded[0].listName, this->list());
    EXPECT_EQ(recorded[2].event,
        (BookEvent { EventKind::Dropped, std::nullopt, 1, Book("甲"), BookFields { G("甲"), G("某人") } }));
    EXPECT_EQ(EventsSince(history, 1'800'007'201).size(), 1u);

    const std::string feed = ReadWholeFile(dir_.root() + "feeds/" + GbkToUtf8(site().folder) + "/" + list + ".xml");
    EXPECT_NE(feed.find("跌出 『甲』 某人（原第 1 名）"), std::string::npos) << feed;
    EXPECT_NE(feed.find("<updated>2027-01-15T12:00:00Z</updated>"), std::string::npos) << feed;
}

// Entries whose text shows no title the usual way: the book is named by the fields its
// parser gave, in the event, its record and the feed.
TEST_F(FollowUpTest, EventsNameTheBookByItsFields)
{
    SaveFollows(FollowsFilePath(dir_.root()), { BookFollow("天下』第一", "某人") });
    const auto listed = [](const std::vector<std::string>& books) {
        BookList texts;
        EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "author" }));
        for (size_t i = 0; i < books.size(); ++i)
            texts.push_back(std::to_string(i + 1) + ". " + G(books[i]) + " / " + G("某人"));
        for (size_t i = 0; i < books.size(); ++i) {
            const std::string_view text = texts[i];
            const size_t slash = text.find(" / ");
            const std::string_view values[] = { text.substr(3, slash - 3), text.substr(slash + 3) };
            fields.Add(text, values);
        }
        return std::pair(texts, fields);
    };
    const auto [before, beforeFields] = listed({ "乙", "丙", "天下』第一" });
    Record(before, {}, beforeFields);
    Follow();
    const auto [after, afterFields] = listed({ "天下』第一", "乙" });
    Record(after, {}, afterFields);
    const std::string list = GbkToUtf8(this->list());
    EXPECT_EQ(Texts(Follow()),
        (std::vector<std::string> { "『天下』第一』上升 2 名：小说520 · " + list + " 第 1 名（原第 3 名）" }));
    const std::vector<ListEvent> recorded = EventsSince(History(HistoryFilePath(dir_.root())), 0);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].event.book, (BookFields { G("天下』第一"), G("某人") }));
    const std::string feed = ReadWholeFile(dir_.root() + "feeds/" + GbkToUtf8(site().folder) + "/" + list + ".xml");
    EXPECT_NE(feed.find("上升 第 1 名 『天下』第一』 某人（原第 3 名）"), std::string::npos) << feed;
}

TEST_F(FollowUpTest, ABadFollowsFileIsAProblemNotAFailure)
{
    WriteFileAtomic(FollowsFilePath(dir_.root()), "[[follow]]\ntitle = 1\n");
    Record({ Book("甲") });
    Record({ Book("乙"), Book("甲") });
    const FollowUpReport report = Follow();
    EXPECT_TRUE(report.events.empty());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("title must be a string"), std::string::npos);
}

} // namespace
} // namespace shuhai
