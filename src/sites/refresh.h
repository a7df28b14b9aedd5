// One ranking list of one site: loading its stored file, refreshing it (fetch, route,
// parse, save) and cancelling a refresh. Shared by the window and shuhai-cli.
#pragma once

#include <optional>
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

// A list that RankingList::Save has just stored.
struct StoredList {
    const Site& site;
    int index;
    const std::string& dataRoot;
    const BookList& entries;
    const std::string& fetchError; // why the fetch failed; empty when the page came
    const EntryFields& fields; // the entries' fields, when the caller has them
};

// Told of every list RankingList::Save stores, after its file is written, so that the
// window and shuhai-cli keep their history in one place for single lists and batches
// alike. It may be called on a batch's thread, one list at a time; it must not throw:
// the list is stored whatever it does.
class StoredListObserver {
public:
    virtual void ListStored(const StoredList& list) noexcept = 0;

protected:
    ~StoredListObserver() = default;
};

// Makes `observer` the one told of stored lists while this object lives; of several
// alive, the newest is told.
class ObservingStoredLists {
public:
    explicit ObservingStoredLists(StoredListObserver& observer);
    ~ObservingStoredLists();
    ObservingStoredLists(const ObservingStoredLists&) = delete;
    ObservingStoredLists& operator=(const ObservingStoredLists&) = delete;

private:
    StoredListObserver& observer_;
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
    // Stores `entries`, creating the site's folder first, then tells the observer;
    // `fetchError` says why the list has no entries, when it has none, and `fields` are the entries'
    // fields, when the caller has them. Throws FileError, and then tells no one.
    void Save(const BookList& entries, const std::string& fetchError = {}, const EntryFields& fields = {}) const;

private:
    const Site& site_;
    int index_;
    std::string dataRoot_;
    std::string path_;
};

} // namespace shuhai
