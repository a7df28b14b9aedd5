// The events table of history.sqlite.
#include "history/event_log.h"

#include "history/book.h"
#include "scan/encoding.h"

namespace shuhai {
namespace {

// Picks the snapshots that events are worked out from, and stores and reloads those events in the
// history database. The queries for snapshots select id, time, entry count and failure in that
// order, which this function relies on; it also steps the query, so it serves both single rows and
// loops. List names, titles and authors are UTF-8 in the database and GBK outside, hence the
// conversions on the way in and out. RecordEvents writes a snapshot's events once, and EventsSince
// reads them back across all lists.
std::optional<SnapshotInfo> SnapshotOf(sql::Statement& query)
{
    if (!query.Step())
        return std::nullopt;
    return SnapshotInfo { query.Int(0), query.Int(1), static_cast<int>(query.Int(2)), query.Text(3) };
}

std::optional<int> OptionalInt(const sql::Statement& row, int column)
{
    if (row.IsNull(column))
        return std::nullopt;
    return static_cast<int>(row.Int(column));
}

} // namespace

std::optional<EventBasis> EventBasisOf(const History& history, std::string_view siteKey, std::string_view listName)
{
    sql::Database& db = history.database();
    // Failed snapshots count here, so the caller has to look at the failure of the newest one. The
    // id decides between snapshots of the same time.
    sql::Statement newest(db, R"sql(
SELECT s.id, s.taken_at, s.entry_count, s.failure FROM snapshots s JOIN lists l ON l.id = s.list_id
WHERE l.site = ?1 AND l.name = ?2 ORDER BY s.taken_at DESC, s.id DESC LIMIT 1)sql");
    newest.Bind(1, siteKey).Bind(2, GbkToUtf8(listName));
    std::optional<SnapshotInfo> last = SnapshotOf(newest);
    if (!last)
        return std::nullopt;
    // The newest good snapshot before that one on the same list: with an equal time, only a
    // smaller id is earlier. Failures are passed over, so after good, failed, good the two good
    // ones are paired.
    sql::Statement before(db, R"sql(
SELECT s.id, s.taken_at, s.entry_count, s.failure FROM snapshots s
WHERE s.list_id = (SELECT list_id FROM snapshots WHERE id = ?1) AND s.failure IS NULL
  AND (s.taken_at < ?2 OR (s.taken_at = ?2 AND s.id < ?1))
ORDER BY s.taken_at DESC, s.id DESC LIMIT 1)sql");
    before.Bind(1, last->id).Bind(2, last->time);
    return EventBasis { *last, SnapshotOf(before) };
}

// Newest first and at most `limit`; StandingFinder::Marker depends on that order.
std::vector<SnapshotInfo> GoodSnapshots(
    const History& history, std::string_view siteKey, std::string_view listName, size_t limit)
{
    sql::Statement query(history.database(), R"sql(
SELECT s.id, s.taken_at, s.entry_count, s.failure FROM snapshots s JOIN lists l ON l.id = s.list_id
WHERE l.site = ?1 AND l.name = ?2 AND s.failure IS NULL ORDER BY s.taken_at DESC, s.id DESC LIMIT ?3)sql");
    query.Bind(1, siteKey).Bind(2, GbkToUtf8(listName)).Bind(3, static_cast<int64_t>(limit));
    std::vector<SnapshotInfo> snapshots;
    while (auto snapshot = SnapshotOf(query))
        snapshots.push_back(std::move(*snapshot));
    return snapshots;
}

bool RecordEvents(History& history, int64_t snapshotId, const std::vector<BookEvent>& events)
{
    sql::Database& db = history.database();
    sql::Transaction transaction(db);
    // The row in event_runs marks the snapshot as done, even when `events` is empty. If it is
    // there already, nothing changes and the call returns false without adding the events twice.
    sql::Statement run(db, "INSERT INTO event_runs(snapshot_id) VALUES(?1) ON CONFLICT DO NOTHING");
    run.Bind(1, snapshotId).Run();
    if (db.Changes() == 0)
        return false;
    sql::Statement insert(db, R"sql(
INSERT INTO events(snapshot_id, kind, rank, previous_rank, title, author, bytes)
VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7))sql");
    for (const BookEvent& event : events) {
        const BookFields& fields = event.book;
        insert.Bind(1, snapshotId).Bind(2, EventKindName(event.kind));
        if (event.rank)
            insert.Bind(3, int64_t { *event.rank });
        if (event.previousRank)
            insert.Bind(4, int64_t { *event.previousRank });
        insert.Bind(5, GbkToUtf8(fields.title));
        if (fields.author)
            insert.Bind(6, GbkToUtf8(*fields.author));
        // The entry is stored as its raw GBK bytes, not converted, so that it comes back byte for
        // byte.
        insert.BindBlob(7, event.entry).Run();
        insert.Reset();
    }
    // The mark and the events are committed together; a mark without its events would keep a later
    // call from recording them.
    transaction.Commit();
    return true;
}

// `since` itself is included. Events of one time come in the order of their ids.
std::vector<ListEvent> EventsSince(const History& history, int64_t since)
{
    sql::Statement query(history.database(), R"sql(
SELECT s.taken_at, l.site, l.name, e.kind, e.rank, e.previous_rank, e.bytes, e.title, e.author
FROM events e JOIN snapshots s ON s.id = e.snapshot_id JOIN lists l ON l.id = s.list_id
WHERE s.taken_at >= ?1 ORDER BY s.taken_at, e.id)sql");
    query.Bind(1, since);
    std::vector<ListEvent> events;
    while (query.Step()) {
        const auto kind = EventKindNamed(query.Text(3));
        if (!kind)
            continue; // a kind of a newer program
        BookFields book { Utf8ToGbk(query.Text(7)), std::nullopt };
        // NULL means that the entry had no author field, which differs from an empty author.
        if (!query.IsNull(8))
            book.author = Utf8ToGbk(query.Text(8));
        events.push_back({ query.Int(0), query.Text(1), Utf8ToGbk(query.Text(2)),
            BookEvent { *kind, OptionalInt(query, 4), OptionalInt(query, 5), query.Text(6), std::move(book) } });
    }
    return events;
}

} // namespace shuhai
