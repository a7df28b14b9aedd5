// One ranking list of one site: loading its stored file, refreshing it (fetch, route,
// parse, save) and cancelling a refresh. Shared by the window and shuhai-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"
#include "scan/fetch.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai {

struct FetchEnv {
    const HostTable& hosts;
    std::string dataRoot;
    PageFetcher& client; // the run's one client, with its cookies
    PageFetcher& downloader; // the separate page-file download
};

struct ListResult {
    bool cancelled = false;
    BookList entries;
    EntryFields fields; // the fields of the entries, when the page was parsed
    std::string fetchError; // why the fetch failed, when it did ("没有" is in entries)
    // Why the list is "没有" or empty: the fetch's failure, a page that does not decode,
    // or the marker of the site's definition that was not found. None for a full list.
    ListFailure failure;
    std::string warning; // for the user, whatever came of the list (a cookie file others may read)

    // True when the list holds at least one entry other than "没有".
    bool hasEntries() const;
    // True when the fetch failed or the page did not hold the list: the list is "没有".
    // An empty list, which some sites give by their rules, is no failure.
    bool failedRefresh() const;
    // Why a list without entries has none, as its snapshot records it: the fetch's error,
    // else the reason `check` gives; empty for a list with entries or without a known reason.
    std::string failureText() const;
};

// The host a list's address names (host or host:port), as its failures name it.
std::string ListHost(const Site& site, int index, const HostTable& hosts);

// The page text of a fetched body along the site's route; `contentType` is the answer's,
// which the "auto" route reads the encoding from.
std::string PageText(const Site& site, std::string_view body, std::string_view contentType = {});
// The same as a view: of `body` itself where the route leaves it as it is, else of
// `held`, which holds the text made anew.
std::string_view PageTextView(const Site& site, std::string_view body, std::string_view contentType, std::string& held);

// The entries of a fetched body for list `index`, each given to `out` as it is read: the
// route, then the parser; "没有" for an empty page-file text. `address` is the page's,
// for the links of an html page (empty: they stay as the page gives them); `contentType`
// is the answer's, for the "auto" route.
// Gives back the check of the site's parser that ended the parse, as FrameFailure names it.
FrameCheck ParseBody(const Site& site, int index, std::string_view body, EntrySink& out, std::string_view address = {},
    std::string_view contentType = {});
// The same, as a list.
BookList ParseBody(const Site& site, int index, std::string_view body, std::string_view address = {},
    std::string_view contentType = {});
// ParseBody of a body its caller needs no more: a page in UTF-8 becomes its text over its
// own bytes, without a page-sized copy.
FrameCheck ParseOwnedBody(const Site& site, int index, std::span<char> body, EntrySink& out,
    std::string_view address = {}, std::string_view contentType = {});

// The fetch of list `index` alone: the page, or the page-file download (whose body
// has been through the route already). `page`: the number of the page of a list over
// several, else its first.
FetchResult FetchListPage(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel = nullptr,
    std::optional<int> page = std::nullopt);

// The list a fetch of `FetchListPage` gave: a failed fetch is the single entry "没有";
// `failure` says why a list came out as "没有" or empty. `host` names the list's host,
// `address` is the page's, as ParseBody takes it.
ListResult ListFromPage(
    const Site& site, int index, const FetchResult& page, const std::string& host, std::string_view address = {});

// Fetch and parse: a failed fetch is the single entry "没有". A list over several pages
// takes them in order, each after the site's least interval: one without entries or an
// answer 404 ends it early, any other failure fails the whole list ("page 3 of 5: ...")
// and a book seen on an earlier page is kept only there. A "rank" field that is a number
// in every entry orders the entries.
ListResult FetchBookList(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel = nullptr);

// What became of the snapshot of a list that a save stored or kept.
enum class SnapshotFate {
    Recorded, // in the history now
    Queued, // handed to the recorder's own thread, which tells its owner how it went
    Skipped, // not recorded (`why` says why); the next refresh of the list records again
};

struct SnapshotOutcome {
    SnapshotFate fate = SnapshotFate::Skipped;
    std::string why; // for a skipped snapshot, UTF-8
    // For a failed refresh: when the history last recorded the list with entries.
    std::optional<int64_t> lastGoodTime;
    // The recorder's number of this save, which its report of the snapshot carries, so
    // that its owner finds the rows the snapshot is of; 0 from a recorder without numbers.
    uint64_t save = 0;
};

// A list a save has just stored, or for a failed refresh kept, as its recorder gets it.
struct StoredList {
    const Site& site;
    int index;
    const std::string& dataRoot;
    const BookList& entries; // what the refresh gave: "没有" for a kept list
    const std::string& fetchError; // why the list has no entries; empty when the page came
    const EntryFields& fields; // the entries' fields, when the caller has them
};

// Where the snapshots of stored lists go: the history, for a caller that keeps one.
class ListRecorder {
public:
    // Records `list` while its lock is held, so that the snapshot is of the file stored
    // with it. Once `cancel` is set it waits for a busy history no longer. The list is
    // stored whatever it does.
    virtual SnapshotOutcome Record(const StoredList& list, const CancelFlag* cancel) noexcept = 0;
    // True for a recorder that queues the list and records it later on a thread of its
    // own, taking the list's lock there and recording only while the stored file is the
    // one it was given (or one its owner saved since). Its saves do not wait for the lock,
    // so that they never wait for the history through it.
    virtual bool RecordsLater() const noexcept { return false; }

protected:
    ~ListRecorder() = default;
};

struct SaveOutcome {
    bool kept = false; // the refresh failed and the stored list with entries stays as it was
    int64_t keptSince = 0; // the kept file's modification time, seconds since the epoch
    SnapshotOutcome snapshot;
};

struct RefreshOutcome {
    ListResult list;
    SaveOutcome saved; // nothing is saved or recorded for a cancelled fetch
    std::string saveError; // why the list could not be stored (FileError); then nothing was recorded
};

// The ranking list at `index` of `site` and its stored file under the data folder.
class RankingList {
public:
    RankingList(const Site& site, int index, std::string dataRoot);

    const std::string& path() const { return path_; }
    // The stored list; nullopt when none is stored. Throws FileError.
    std::optional<BookList> Load() const;
    // Fetch and parse, the part that may run on a worker thread; `cancel` ends it.
    ListResult Fetch(FetchEnv& env, const CancelFlag* cancel = nullptr) const;
    // Stores what a refresh gave and hands it to `recorder` (none: nothing is recorded),
    // both under the list's lock across processes. A refresh that failed (the fetch
    // failed, or the page did not hold the list) keeps a stored file with entries as it
    // was; a list without one gets "没有". An empty list is stored. Throws FileError when
    // the file cannot be written, and then records nothing.
    SaveOutcome Save(
        const ListResult& result, ListRecorder* recorder = nullptr, const CancelFlag* cancel = nullptr) const;
    // The refresh of the list: Fetch, then Save; a save that fails is said in the outcome.
    RefreshOutcome Refresh(FetchEnv& env, ListRecorder* recorder, const CancelFlag* cancel = nullptr) const;

private:
    const Site& site_;
    int index_;
    std::string dataRoot_;
    std::string path_;
};

} // namespace shuhai
