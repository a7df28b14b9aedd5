// The history file: recording snapshots, reading them back, damaged, busy, older and
// newer files, and several processes writing at once.
#include "history/history.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "history/schema.h"
#include "scan/files.h"
#include "support/damaged_file.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;

// A clock that moves one minute a call.
Clock Minutes(int64_t start = 1'700'000'000)
{
    // The counter sits behind a shared pointer because a Clock can be copied: copies then go on
    // counting together instead of each starting over. It is raised before it is returned, so with
    // the default start the first call gives 1'700'000'060, not 1'700'000'000.
    auto now = std::make_shared<int64_t>(start);
    return [now] { return *now += 60; };
}

// Makes a snapshot of a list that was fetched without trouble. The list name is passed as UTF-8
// and encoded here, while the entries must already be encoded. The empty last field is the fetch
// error, and its emptiness is part of what makes the snapshot good.
ListSnapshot Good(std::string list, BookList entries)
{
    return { "xs520", G(list), std::move(entries), "" };
}

// Three entries with different fields shown; the last has no author. Going from here to kDay2, 仙逆
// climbs from rank 2 to rank 1 with another tail text, 斗破苍穹 and 寸芒 leave, and 遮天 comes in. The
// ranks expected further down follow from these positions.
const BookList kDay1 = { G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】"),
    G("【仙侠】『仙逆』 作者:【耳根】 人气：【35210】"), G("【玄幻】『寸芒』   最新章节：【第九十七章】") };
const BookList kDay2
    = { G("【仙侠】『仙逆』 作者:【耳根】 人气：【40000】"), G("『遮天』   作者:【辰东】 字数：【1830K】") };

TEST(History, RecordsSnapshotsAndReadsThemBackNewestFirst)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    history.Record(Good("总点击榜", kDay1));
    // A list that could not be had holds the single marker entry kNoneEntry. With a fetch error
    // that error becomes the failure text; without one, as in the next call, the history words the
    // failure itself. Neither stores the marker as an entry, hence the count of 0.
    history.Record({ "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "HTTP 500" });
    history.Record({ "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "" });
    history.Record(Good("总点击榜", kDay2));
    history.Record(Good("周点击榜", kDay2));

    // Newest first, so index 0 is the kDay2 snapshot, 1 the page without a list, 2 the HTTP error
    // and 3 the kDay1 snapshot recorded first. The 周点击榜 snapshot belongs to another list and is
    // not among the four.
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), 4u);
    EXPECT_EQ(snapshots[0].entryCount, 2);
    EXPECT_EQ(snapshots[1].failure, "the page held no list");
    EXPECT_EQ(snapshots[2].failure, "HTTP 500");
    EXPECT_EQ(snapshots[2].entryCount, 0);
    // Strictly greater holds because the test clock moves on between snapshots; with a real clock
    // several of these could fall in the same second.
    EXPECT_GT(snapshots[0].time, snapshots[1].time);
    EXPECT_GT(snapshots[2].time, snapshots[3].time);
    EXPECT_EQ(history.Entries(snapshots[3].id), kDay1);
    EXPECT_EQ(history.Entries(snapshots[0].id), kDay2);
    EXPECT_TRUE(history.Entries(snapshots[1].id).empty());
    EXPECT_TRUE(history.Snapshots("xs8", G("总点击榜")).empty());
    EXPECT_EQ(history::SchemaVersion(history.database()), history::kSchemaVersion);
}

TEST(History, LastGoodSkipsFailedSnapshots)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    EXPECT_FALSE(history.LastGood("xs520", G("总点击榜")).has_value());
    // A list whose snapshots have all failed must look the same as one never recorded: no last
    // good snapshot, not an empty one.
    history.Record({ "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "timeout" });
    EXPECT_FALSE(history.LastGood("xs520", G("总点击榜")).has_value());
    history.Record(Good("总点击榜", kDay1));
    // A failure newer than the good snapshot must not hide it, so the lookup has to step back over
    // this one to reach kDay1.
    history.Record({ "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "timeout" });
    const auto good = history.LastGood("xs520", G("总点击榜"));
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(history.Entries(good->id), kDay1);
}

TEST(History, FindSearchesTheNewestGoodSnapshotOfEveryList)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    history.Record(Good("总点击榜", kDay1));
    history.Record(Good("总点击榜", kDay2)); // 斗破苍穹 left this list
    // For this list the newest snapshot is a failure, so a search has to fall back to the good one
    // before it. The xs520 list is the opposite case: its older good snapshot still holds 斗破苍穹,
    // but a newer good one has replaced it.
    history.Record({ "xs8", G("周点击榜"), kDay1, "" });
    history.Record({ "xs8", G("周点击榜"), { std::string(kNoneEntry) }, "HTTP 404" });

    // Search words are given in UTF-8, although names and entries come back in the encoding G
    // produces. A caller that encoded the word first would be passing another string.
    auto hits = history.Find("斗破");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].siteKey, "xs8");
    EXPECT_EQ(hits[0].listName, G("周点击榜"));
    EXPECT_EQ(hits[0].rank, 1);
    EXPECT_EQ(hits[0].time, history.LastGood("xs8", G("周点击榜"))->time);
    EXPECT_EQ(hits[0].entry, kDay1[0]);

    // 耳根 stands at rank 1 in the xs520 list (kDay2) and at rank 2 in the xs8 list (kDay1), which
    // fixes the order of the two hits.
    hits = history.Find("耳根"); // by author; the better rank first
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].siteKey, "xs520");
    EXPECT_EQ(hits[0].rank, 1);
    EXPECT_EQ(hits[1].siteKey, "xs8");
    EXPECT_EQ(hits[1].rank, 2);
    EXPECT_TRUE(history.Find("最新章节").empty()); // other fields are not searched
}

TEST(History, TrendFollowsATitleAndOptionallyItsAuthor)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    history.Record(Good("总点击榜", kDay1));
    history.Record(Good("总点击榜", kDay2));
    // Same title, other author. Without an author the trend takes this entry in as a third point;
    // with 耳根 given it must fall away and leave the two points of xs520.
    history.Record({ "xs8", G("周点击榜"), { G("『仙逆』 作者:【别人】") }, "" });

    auto points = history.Trend("仙逆", std::nullopt);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].rank, 2);
    EXPECT_EQ(points[1].rank, 1);
    EXPECT_EQ(points[2].siteKey, "xs8");
    EXPECT_EQ(points[0].listName, G("总点击榜"));
    EXPECT_LT(points[0].time, points[1].time);
    points = history.Trend("仙逆", "耳根");
    EXPECT_EQ(points.size(), 2u);
    EXPECT_TRUE(history.Trend("寸", std::nullopt).empty()); // whole titles only
}

// Counts the stored entry rows of all lists and snapshots together. This tells whether a repeated
// list was written again or just referred to, which reading through History cannot show. An
// aggregate without grouping gives one row even for an empty table, so the result of Step needs no
// check.
int64_t EntryRows(History& history)
{
    sql::Statement rows(history.database(), "SELECT count(*) FROM entries");
    rows.Step();
    return rows.Int(0);
}

TEST(History, AListThatDidNotChangeIsOneRowAndReadsAsBefore)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    const ListSnapshot failed { "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "timeout" };
    // The same three texts with the first two swapped. Rank is part of a list's content, so this
    // must count as a change even though no entry came or went.
    const BookList kDay1Reordered = { kDay1[1], kDay1[0], kDay1[2] };
    // Oldest first: what each snapshot recorded.
    const std::vector<ListSnapshot> recorded = { Good("总点击榜", kDay1), Good("总点击榜", kDay1), failed,
        Good("总点击榜", kDay1), Good("总点击榜", kDay2), Good("总点击榜", kDay2), Good("总点击榜", kDay1Reordered),
        Good("总点击榜", kDay1), Good("总点击榜", kDay1) };
    // Stored in full, these nine snapshots and the other list below would take 25 rows; shared,
    // they take 14. The failure in the middle does not break the sharing, as the kDay1 after it
    // still adds nothing. The kDay1 after the reordered list is written again, so an older equal
    // list further back is not reused.
    for (const ListSnapshot& snapshot : recorded)
        history.Record(snapshot);
    history.Record(Good("周点击榜", kDay1)); // another list holds its own rows

    // Held once each: kDay1, kDay2, kDay1 reordered, kDay1 after it, and the other list.
    EXPECT_EQ(EntryRows(history), 3 + 2 + 3 + 3 + 3);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), recorded.size());
    // The count takes in failed snapshots too: nine, of which eight hold entries.
    EXPECT_EQ(history.SnapshotCount("xs520", G("总点击榜")), recorded.size());
    for (size_t n = 0; n < snapshots.size(); ++n) {
        SCOPED_TRACE(n);
        // Snapshots come newest first and `recorded` is oldest first, so the index is mirrored: n
        // = 0 is recorded[8] and n = 8 is recorded[0].
        const ListSnapshot& was = recorded[recorded.size() - 1 - n];
        EXPECT_EQ(snapshots[n].entryCount, was.fetchError.empty() ? static_cast<int>(was.entries.size()) : 0);
        EXPECT_EQ(history.Entries(snapshots[n].id), was.fetchError.empty() ? was.entries : BookList {});
        // The position counts back from the newest snapshot, as in the list from Snapshots, and
        // both ways of reaching a snapshot must agree on its id, time and failure.
        const auto at = history.SnapshotAt("xs520", G("总点击榜"), n);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->id, snapshots[n].id);
        EXPECT_EQ(at->time, snapshots[n].time);
        EXPECT_EQ(at->failure, snapshots[n].failure);
    }
    // With nine snapshots the positions run from 0 to 8; position 9 gives no value rather than the
    // oldest one again.
    EXPECT_FALSE(history.SnapshotAt("xs520", G("总点击榜"), recorded.size()).has_value());
    EXPECT_EQ(history.LastGood("xs520", G("总点击榜"))->id, snapshots[0].id);

    // Both lists end on kDay1, so each gives one hit. The xs520 list is picked out by name because
    // the two hits share rank 3, which leaves their order open.
    const auto hits = history.Find("寸芒");
    ASSERT_EQ(hits.size(), 2u);
    const auto hit
        = std::find_if(hits.begin(), hits.end(), [](const FindHit& h) { return h.listName == G("总点击榜"); });
    ASSERT_NE(hit, hits.end());
    EXPECT_EQ(hit->time, snapshots[0].time); // the newest snapshot, though it holds no rows
    EXPECT_EQ(hit->entry, kDay1[2]);
    EXPECT_EQ(hit->rank, 3);

    // 仙逆: rank 2 in kDay1, 1 in kDay2 and reordered; every snapshot with entries counts.
    const auto points = history.Trend("仙逆", "耳根");
    // Just the points of one list are gathered, since the other list adds a point of its own that
    // would blur the sequence.
    std::vector<int> ranks;
    std::vector<int64_t> times;
    for (const TrendPoint& p : points) {
        if (p.listName == G("总点击榜")) {
            ranks.push_back(p.rank);
            times.push_back(p.time);
        }
    }
    // Oldest first: kDay1 twice, the failure giving no point, kDay1 again (2, 2, 2), kDay2 twice
    // and the reordered list (1, 1, 1), then kDay1 twice (2, 2). Snapshots that merely refer to
    // another's rows still count with their own time. These eight and the one of the other list
    // make nine.
    EXPECT_EQ(ranks, (std::vector<int> { 2, 2, 2, 1, 1, 1, 2, 2 }));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(points.size(), 9u);
}

TEST(History, RecordSnapshotCreatesTheFileAndNeverThrows)
{
    TempDir dir;
    RecordStatus status = RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes());
    EXPECT_TRUE(status.recorded);
    EXPECT_EQ(status.message, "");
    EXPECT_TRUE(FileExists(dir.root() + "history.sqlite"));

    // The folder is missing, so the file cannot be created. The failure has to come back as a
    // status with a message, because storing a list must not be stopped by its history.
    status = RecordSnapshot(dir.root() + "no/such/folder/", Good("总点击榜", kDay1), Minutes());
    EXPECT_FALSE(status.recorded);
    EXPECT_NE(status.message.find("not recorded"), std::string::npos) << status.message;
}

// A real history, checked at the clock's start, then noise over `length` bytes after
// its first page (the schema).
std::function<void(const std::string&)> DamageAfterFirstPage(std::streamoff length)
{
    // Returns a function instead of doing the damage, so that a table of cases can hold it. The
    // path may name a history that already exists: the snapshots are then added to it before the
    // noise is written.
    return [length](const std::string& path) {
        {
            // The inner scope closes the history before the file is damaged. In WAL mode, closing
            // the last connection moves the log into the main file; with the history still open,
            // intact pages could be read from the log and the noise would go unnoticed.
            History history(path, Minutes());
            for (int i = 0; i < 20; ++i)
                history.Record(Good("总点击榜", kDay1));
        }
        testing::NoiseAfterFirstPage(path, length);
    };
}

std::vector<std::string> SetAsideFiles(const TempDir& dir)
{
    // Matches by prefix because the end of the name varies. Counting the matches shows whether
    // damage was set aside once or again on a later call.
    std::vector<std::string> aside;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
        if (f.path().filename().string().starts_with("history.sqlite.damaged-"))
            aside.push_back(f.path().string());
    }
    return aside;
}

TEST(History, ADamagedFileIsSetAsideOnceAndStartedAfresh)
{
    // The two cases are noticed at different moments. 5000 bytes of 'x' have no database header,
    // so the file fails from the start. Noise after the first page leaves header and schema
    // readable, so the damage shows up when a later page is needed.
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        int64_t later; // how long after the damaged file's last check the refresh comes
    } damages[] = {
        { "not a database", [](const std::string& path) { WriteFileAtomic(path, std::string(5000, 'x')); }, 0 },
        { "damage met while recording", DamageAfterFirstPage(1 << 20), 0 },
    };
    for (const auto& [name, damage, later] : damages) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = HistoryFilePath(dir.root());
        damage(path);
        // Taken before the history touches the file, to prove below that the file was put aside
        // byte for byte: a reader may still want to rescue something from it.
        const std::string damagedBytes = ReadWholeFile(path);

        // One call does it all: it meets the damage, puts the file aside, starts a new history and
        // records there. The status is therefore a success that still carries a message.
        RecordStatus status = RecordSnapshot(dir.root(), Good("总点击榜", kDay2), Minutes(1'700'000'000 + later));
        EXPECT_TRUE(status.recorded) << status.message;
        EXPECT_NE(status.message.find("damaged"), std::string::npos) << status.message;
        const std::vector<std::string> aside = SetAsideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadWholeFile(aside[0]), damagedBytes);

        // The second snapshot goes into the new file without a word. A message here would mean
        // that the damage is reported again or that the new file is itself taken for damaged.
        status = RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes());
        EXPECT_TRUE(status.recorded);
        EXPECT_EQ(status.message, "");
        // Two snapshots are kDay2 and kDay1, both recorded after the fresh start.
        EXPECT_EQ(History(path).Snapshots("xs520", G("总点击榜")).size(), 2u);
    }
}

// Reads the time of the last full check over a separate connection, past the History class, so
// that looking does not depend on what opening a history does. No row gives 0, which is below any
// time the tests use.
int64_t CheckedAt(const std::string& path)
{
    sql::Database db(path, 0);
    sql::Statement last(db, "SELECT checked_at FROM checks");
    return last.Step() ? last.Int(0) : 0;
}

TEST(History, TheFullCheckRunsOnlyWhenAskedOrDueAndSetsDamageAside)
{
    constexpr int64_t kStart = 1'700'000'000;
    constexpr int64_t kDay = 24 * 3600;
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    // A check with nothing to check reports that none was made and must not leave an empty history
    // behind, even when asked to run now.
    EXPECT_FALSE(CheckHistory(dir.root(), CheckWhen::Now).checked); // no file yet
    EXPECT_FALSE(FileExists(path));

    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes(kStart)).recorded);
    IntegrityReport report = CheckHistory(dir.root(), CheckWhen::Now, Minutes(kStart));
    EXPECT_TRUE(report.checked);
    EXPECT_EQ(report.notice, "");
    const int64_t checked = CheckedAt(path);
    // Greater and not equal: the clock adds its minute before the first answer.
    EXPECT_GT(checked, kStart);
    // One hour after the last check none is due, whereas a day after, further down, one is.
    EXPECT_FALSE(CheckHistory(dir.root(), CheckWhen::WhenDue, Minutes(kStart + 3600)).checked);

    // Recording and reading a day later leave the check to whoever asks for it.
    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("总点击榜", kDay2), Minutes(kStart + kDay)).recorded);
    EXPECT_EQ(History(path, Minutes(kStart + kDay)).Snapshots("xs520", G("总点击榜")).size(), 2u);
    // The unchanged time proves that neither recording nor opening and reading ran the check,
    // although it was due by then.
    EXPECT_EQ(CheckedAt(path), checked);
    EXPECT_TRUE(CheckHistory(dir.root(), CheckWhen::WhenDue, Minutes(kStart + kDay)).checked);
    EXPECT_GT(CheckedAt(path), checked);

    // Adds twenty more snapshots to this history and then spoils 3000 bytes behind its first page.
    // Those bytes are compared below with the file set aside, so they are read after the damage
    // and before the check.
    DamageAfterFirstPage(3000)(path);
    const std::string damagedBytes = ReadWholeFile(path);
    // The clock is back at kStart, earlier than the last check. Asked to run now, the check goes
    // ahead regardless of when the last one was.
    report = CheckHistory(dir.root(), CheckWhen::Now, Minutes(kStart));
    EXPECT_TRUE(report.checked);
    EXPECT_NE(report.notice.find("damaged"), std::string::npos) << report.notice;
    const std::vector<std::string> aside = SetAsideFiles(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(aside[0]), damagedBytes);
    EXPECT_TRUE(History(path).Snapshots("xs520", G("总点击榜")).empty()); // a new history is started
    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes()).recorded);
    // The replacement passes its own check without a notice, so damage is not reported twice.
    EXPECT_EQ(CheckHistory(dir.root(), CheckWhen::Now).notice, "");
}

TEST(History, ABusyFileSkipsOnlyThatSnapshot)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes()).recorded);
    {
        // A second connection with an open transaction stands for another program in the middle of
        // a write. The scope's end destroys the transaction first and the connection after it,
        // which frees the lock for the next recording.
        sql::Database other(path, 0);
        sql::Transaction writing(other);
        const RecordStatus status = RecordSnapshot(dir.root(), Good("总点击榜", kDay2), Minutes());
        EXPECT_FALSE(status.recorded);
        EXPECT_NE(status.message.find("busy"), std::string::npos) << status.message;
    }
    // The same list again, now that the lock is gone. Two snapshots in the end, not three, show
    // that the refused one was dropped and not kept for later.
    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("总点击榜", kDay2), Minutes()).recorded);
    const History history(path);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(history.Entries(snapshots[1].id), kDay1);
}

TEST(History, AFileOfTheFirstSchemaIsMigrated)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    {
        // Builds a file exactly as the first schema had it by migrating an empty database no
        // further than version 1. The scope closes it before History opens it.
        sql::Database v1(path, 0);
        history::Migrate(v1, 1);
        // Names, titles and authors are UTF-8 text, the entry itself is a blob. The blobs are the
        // single letters A, B and C, with no title marks in them, so the hits and trend below can
        // come just from the stored columns and not from parsing the text.
        v1.Execute(R"sql(
INSERT INTO snapshots VALUES(1, 'xs520', '总点击榜', 100, NULL, 2), (2, 'xs520', '总点击榜', 200, 'HTTP 500', 0),
                            (3, 'xs8', '周点击榜', 150, NULL, 1);
INSERT INTO entries VALUES(1, 1, '仙逆', '耳根', x'41'), (1, 2, '遮天', NULL, x'42'), (3, 1, '仙逆', '耳根', x'43');
)sql");
    }
    // Opening is enough to migrate: the version is current before anything else is called.
    const History history(path);
    EXPECT_EQ(history::SchemaVersion(history.database()), history::kSchemaVersion);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].failure, "HTTP 500");
    EXPECT_EQ(history.Entries(snapshots[1].id), (BookList { "A", "B" }));
    // The newer snapshot of the xs520 list failed, so its hit comes from snapshot 1; the other hit
    // is that of xs8.
    EXPECT_EQ(history.Find("仙逆").size(), 2u);
    EXPECT_EQ(history.Trend("仙逆", "耳根").size(), 2u);
}

TEST(History, SnapshotsOfAnOlderFileStayAsTheyAreAndANewOneMayReferToThem)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    {
        History history(path, Minutes());
        history.Record(Good("总点击榜", kDay1));
        // Turns a current file back into one of version 5. The indexes are dropped before the
        // column because SQLite refuses to drop a column that an index uses, and the version
        // number is lowered last so that the next opening runs the missing step again.
        history.database().Execute(R"sql(
DROP INDEX snapshots_by_holder; DROP INDEX entries_by_book;
ALTER TABLE snapshots DROP COLUMN same_as; PRAGMA user_version = 5;)sql");
    }
    // The start is far beyond the first clock's, which keeps the new snapshot the newer of the
    // two.
    History history(path, Minutes(1'800'000'000));
    EXPECT_EQ(history::SchemaVersion(history.database()), history::kSchemaVersion);
    // Migrating adds the column without touching rows. Recording the same list then adds none
    // either, so the old snapshot, written before references existed, can serve as the holder of a
    // new one.
    EXPECT_EQ(EntryRows(history), 3);
    history.Record(Good("总点击榜", kDay1));
    EXPECT_EQ(EntryRows(history), 3);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(history.Entries(snapshots[0].id), kDay1);
    EXPECT_EQ(history.Entries(snapshots[1].id), kDay1);
    EXPECT_EQ(history.Trend("仙逆", "耳根").size(), 2u);
}

// The fields the entries' own parser gives: title and author as places in the text (a
// title may hold "』"), and a field the text does not show.
EntryFields ParsedFields(const BookList& texts, const std::vector<std::pair<std::string, std::string>>& books)
{
    // The values added below must stand in the order of these names. Each text needs a book at the
    // same index.
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "author", "url" }));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string_view t = texts[i];
        const auto& [title, author] = books[i];
        // The title and author must occur in the text: a failed find gives npos, and substr throws
        // on that. They have to be views into the text itself, not equal strings elsewhere, to
        // count as places in it. The first match is taken, so 天下 and 天下』第一 begin at the same place
        // and differ in length.
        const std::string_view values[] = { t.substr(t.find(title), title.size()),
            t.substr(t.find(author), author.size()), "http://example.invalid/book" };
        fields.Add(t, values);
    }
    return fields;
}

TEST(History, FieldsAreKeptWithTheirSnapshot)
{
    TempDir dir;
    const BookList entries { G("【玄幻】『天下』第一』   作者:【某人】 最新章节：【第一章】") };
    ListSnapshot parsed = Good("总点击榜", entries);
    // The entry's title holds a closing mark. The parser's fields say where it really ends, and
    // the stored fields must keep that.
    parsed.fields = ParsedFields(entries, { { G("天下』第一"), G("某人") } });
    ASSERT_TRUE(RecordSnapshot(dir.root(), parsed, Minutes(100)).recorded);
    ASSERT_TRUE(RecordSnapshot(dir.root(), Good("周点击榜", entries), Minutes(200)).recorded);

    const History history(HistoryFilePath(dir.root()));
    EntryFields fields;
    EXPECT_EQ(history.Entries(history.Snapshots("xs520", G("总点击榜"))[0].id, &fields), entries);
    EXPECT_EQ(fields.names(), parsed.fields.names());
    // Get takes the entry's index, the entry's text and the field's index. Field 0 is cut out of
    // the text; field 2 is not in the text at all, so it must have been stored as a value.
    EXPECT_EQ(fields.Get(0, entries[0], 0), G("天下』第一"));
    EXPECT_EQ(fields.Get(0, entries[0], 2), "http://example.invalid/book");
    // A snapshot recorded without fields gives those its text shows.
    history.Entries(history.Snapshots("xs520", G("周点击榜"))[0].id, &fields);
    // The same object is filled anew by the second read. The field is looked up by name because
    // the fields taken from a text need not have the order of the parser's.
    EXPECT_EQ(fields.Get(0, entries[0], fields.IndexOf("title")), G("天下』第一"));
    EXPECT_EQ(history.Trend("天下』第一", "某人").size(), 2u);
}

TEST(History, EntriesOfTheSameTextsWithOtherFieldsAreHeldAgain)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    const BookList entries { G("【玄幻】『天下』第一』   作者:【某人】 最新章节：【第一章】") };
    ListSnapshot parsed = Good("总点击榜", entries);
    parsed.fields = ParsedFields(entries, { { G("天下』第一"), G("某人") } });
    history.Record(parsed);
    // Same texts and same fields: this snapshot refers to the first and adds no row.
    history.Record(parsed);
    EXPECT_EQ(EntryRows(history), 1);
    ListSnapshot otherTitle = parsed;
    otherTitle.fields = ParsedFields(entries, { { G("天下"), G("某人") } });
    // The text is unchanged but the title is now 天下, so sharing rows would give this snapshot the
    // wrong book. The one after it, without fields, differs again. That makes three rows for four
    // snapshots.
    history.Record(otherTitle);
    history.Record(Good("总点击榜", entries)); // no fields at all
    EXPECT_EQ(EntryRows(history), 3);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    ASSERT_EQ(snapshots.size(), 4u);
    // Newest first, index 0 has no fields, 1 the other title, 2 the repeat and 3 the snapshot that
    // holds the first row.
    EntryFields fields;
    history.Entries(snapshots[1].id, &fields);
    EXPECT_EQ(fields.Get(0, entries[0], 0), G("天下"));
    history.Entries(snapshots[2].id, &fields); // the repeat gives the fields of the one it refers to
    EXPECT_EQ(fields.Get(0, entries[0], 2), "http://example.invalid/book");
}

TEST(History, AStoredListTakesTheFieldsOfTheNewestSnapshotWithItsTexts)
{
    TempDir dir;
    History history(HistoryFilePath(dir.root()), Minutes());
    const BookList entries { G("【玄幻】『天下』第一』   作者:【某人】 最新章节：【第一章】") };
    ListSnapshot older = Good("总点击榜", entries);
    older.fields = ParsedFields(entries, { { G("天下"), G("某人") } });
    ListSnapshot newer = older;
    newer.fields = ParsedFields(entries, { { G("天下』第一"), G("某人") } });
    history.Record(older);
    history.Record(newer);
    history.Record({ "xs520", G("总点击榜"), { std::string(kNoneEntry) }, "HTTP 500" });
    history.Record(Good("总点击榜", kDay2)); // other texts, since

    // The search goes back past the kDay2 list and the failure to the newest snapshot with exactly
    // these texts. That is `newer`, so the title is the long one although `older` has the same
    // text.
    const auto fields = history.FieldsOfTexts("xs520", G("总点击榜"), entries);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Get(0, entries[0], fields->IndexOf("title")), G("天下』第一"));
    EXPECT_EQ(fields->Get(0, entries[0], fields->IndexOf("url")), "http://example.invalid/book");
    // Texts no snapshot of that list held, or another list's, have none.
    BookList edited = entries;
    // One space more is enough for no match: the places stored for title and author are valid for
    // the exact text and could point elsewhere in a changed one.
    edited[0] += ' ';
    EXPECT_FALSE(history.FieldsOfTexts("xs520", G("总点击榜"), edited));
    EXPECT_FALSE(history.FieldsOfTexts("xs520", G("周点击榜"), entries));
    EXPECT_FALSE(history.FieldsOfTexts("xs520", G("总点击榜"), { std::string(kNoneEntry) }));

    // A hit names its book by the fields recorded, which its text alone would not give.
    history.Record(older);
    const std::vector<FindHit> hits = history.Find("天下");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].book, (BookFields { G("天下"), G("某人") }));
    // With the recorded fields the title is 天下; from the text alone it is 天下』第一, as the next line
    // shows. A hit that was parsed from its text would therefore name another book.
    EXPECT_EQ(BookOf(entries, older.fields, 0), hits[0].book);
    EXPECT_EQ(BookOf(entries, {}, 0).title, G("天下』第一"));
}

// A snapshot of the schema before fields, whose title column was cut at the first "』",
// and a new snapshot of the same entry with its parser's fields name one book: it is
// not new after the upgrade, and its trend runs through both.
TEST(History, AMigratedSnapshotNamesTheSameBooksAsANewOne)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    const BookList entries { G("【玄幻】『天下』第一』   作者:【某人】 最新章节：【第一章】"),
        G("【仙侠】『仙逆』   作者:【耳根】 最新章节：【第二章】") };
    {
        // An old file with one list and one snapshot of two entries, written through the tables of
        // version 3, where site and list name already sit in a table of their own.
        sql::Database v3(path, 0);
        history::Migrate(v3, 3);
        v3.Execute(
            "INSERT INTO lists VALUES(1, 'xs520', '总点击榜'); INSERT INTO snapshots VALUES(1, 1, 100, NULL, 2);");
        sql::Statement entry(v3, "INSERT INTO entries VALUES(1, ?1, ?2, ?3, ?4)");
        entry.Bind(1, int64_t { 1 }).Bind(2, "天下").Bind(3, "某人").BindBlob(4, entries[0]).Run();
        // SQLite takes new values for a statement that has run only after it is reset.
        entry.Reset();
        entry.Bind(1, int64_t { 2 }).Bind(2, "仙逆").Bind(3, "耳根").BindBlob(4, entries[1]).Run();
    }
    // The two entries in reverse order, so both books move by one rank and neither may look new or
    // dropped.
    ListSnapshot now = Good("总点击榜", { entries[1], entries[0] });
    now.fields = ParsedFields(now.entries, { { G("仙逆"), G("耳根") }, { G("天下』第一"), G("某人") } });
    const RecordStatus status = RecordSnapshot(dir.root(), now, Minutes(200));
    ASSERT_TRUE(status.recorded) << status.message;
    // Had the title column kept its cut value 天下 after the migration, 天下』第一 would count as new and
    // 天下 as dropped. Instead 仙逆 goes from rank 2 to 1 and 天下』第一 from 1 to 2.
    ASSERT_TRUE(status.movement.has_value());
    ASSERT_EQ(status.movement->moves.size(), 2u);
    EXPECT_EQ(status.movement->moves[0].move, Move::Up);
    EXPECT_EQ(status.movement->moves[1].move, Move::Down);
    EXPECT_TRUE(status.movement->dropped.empty());
    const History history(path);
    EXPECT_EQ(history.Trend("天下』第一", "某人").size(), 2u);
}

TEST(History, AFileOfANewerSchemaIsLeftAlone)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    {
        sql::Database future(path, 0);
        // The version number alone marks the file as newer; it needs no tables for that. Reading
        // it again at the end shows that the refused recording did not write its own version over
        // it.
        future.Execute("PRAGMA user_version = 99");
    }
    const RecordStatus status = RecordSnapshot(dir.root(), Good("总点击榜", kDay1), Minutes());
    EXPECT_FALSE(status.recorded);
    EXPECT_NE(status.message.find("newer"), std::string::npos) << status.message;
    sql::Database again(path, 0);
    EXPECT_EQ(history::SchemaVersion(again), 99);
}

// Runs `work` in a child process; its return value is the exit status.
pid_t Child(const std::function<int()>& work)
{
    // The child leaves by _exit, so it neither returns into the test nor runs the exit handlers it
    // inherited. An exit status keeps 8 bits, enough for the 40 failures a writer can count. Work
    // that uses the history must open it inside the child, since an SQLite connection may not be
    // carried across a fork.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    return pid;
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; -1 keeps it apart from any count a child can
    // return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(History, TwoProcessesWriteAtOnce)
{
    TempDir dir;
    // The list name is captured by value because the parameter is gone once the inner function
    // runs. That function returns how many recordings failed, so an exit status of 0 means all 40
    // succeeded in spite of the other writer.
    const auto writer = [&](const char* list) {
        return [&dir, list] {
            int failures = 0;
            for (int i = 0; i < 40; ++i)
                failures += RecordSnapshot(dir.root(), Good(list, kDay1)).recorded ? 0 : 1;
            return failures;
        };
    };
    // Both children are started before either is waited for; otherwise they would write one after
    // the other and never compete.
    const pid_t a = Child(writer("总点击榜"));
    const pid_t b = Child(writer("周点击榜"));
    EXPECT_EQ(ExitStatus(a), 0);
    EXPECT_EQ(ExitStatus(b), 0);
    const History history(HistoryFilePath(dir.root()));
    EXPECT_EQ(history.Snapshots("xs520", G("总点击榜")).size(), 40u);
    EXPECT_EQ(history.Snapshots("xs520", G("周点击榜")).size(), 40u);
}

TEST(History, KillDuringASnapshotLosesNoEarlierOne)
{
    TempDir dir;
    const std::string path = HistoryFilePath(dir.root());
    // A long list makes a snapshot take a while to write. Later repeats of it refer to the first
    // one's rows, so all snapshots seen afterwards depend on those 2000 entries being complete.
    BookList big;
    for (int i = 0; i < 2000; ++i)
        big.push_back(G("【玄幻】『书") + std::to_string(i) + G("』   作者:【某人】 最新章节：【第一章】"));
    const pid_t writer = Child([&] {
        History history(path, Minutes());
        for (;;)
            history.Record(Good("总点击榜", big));
        return 0;
    });
    size_t seen = 0;
    // Waits until three snapshots are visible from outside, opening the history afresh for each
    // look. The kill then falls at an arbitrary point of a later recording.
    while (seen < 3) {
        ::usleep(20'000);
        try {
            seen = History(path).Snapshots("xs520", G("总点击榜")).size();
        } catch (const sql::Error&) {
            // The writer may be creating the file.
        }
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    // The killed writer has been waited for, so the process and its locks are gone before the file
    // is opened again.
    const History history(path);
    const auto snapshots = history.Snapshots("xs520", G("总点击榜"));
    // At least, not exactly: the writer may have finished more snapshots between the last look and
    // the kill. The loop then checks that each one left reads back whole, so no half-written
    // snapshot remains.
    ASSERT_GE(snapshots.size(), seen);
    for (const auto& s : snapshots)
        EXPECT_EQ(history.Entries(s.id), big);
}

} // namespace
} // namespace shuhai
