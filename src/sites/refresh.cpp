// One ranking list: load, fetch, save.
#include "sites/refresh.h"

#include <sys/stat.h>

#include "scan/cache_file.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "scan/list_lock.h"
#include "scan/page_encoding.h"
#include "scan/page_file.h"
#include "sites/list_pages.h"
#include "sites/list_request.h"

namespace shuhai {
namespace {

BookList NoneList()
{
    return BookList { std::string(kNoneEntry) };
}

// A stored list that the refresh of a failed list must not overwrite: one with entries,
// or one that cannot be read (which is kept rather than lost unseen).
bool HoldsEntries(const std::string& path)
{
    // Without a stored file there is nothing to protect, so a failed refresh may write its "没有".
    if (!FileExists(path))
        return false;
    try {
        const BookList stored = LoadCacheFile(path);
        // An empty list and the single entry "没有" both count as nothing worth keeping; one real
        // entry is enough to protect the file.
        return !stored.empty() && !(stored.size() == 1 && stored[0] == kNoneEntry);
    } catch (const FileError&) {
        return true;
    }
}

// Gives 0 when the file cannot be examined, so a caller cannot tell that from a file dated at the
// epoch.
int64_t ModifiedSeconds(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_mtime) : 0;
}

} // namespace

// The view may point into `body` or into `held`, so both must outlive it and stay unchanged while
// it is read.
std::string_view PageTextView(const Site& site, std::string_view body, std::string_view contentType, std::string& held)
{
    switch (site.route) {
    case PageRoute::Utf8:
        return PageTextIn(PageEncoding::Utf8, body, held);
    case PageRoute::Gb18030:
        return PageTextIn(PageEncoding::Gb18030, body, held);
    case PageRoute::Big5:
        return PageTextIn(PageEncoding::Big5, body, held);
    case PageRoute::Auto:
        return DetectedPageText(body, contentType, held);
    case PageRoute::PageFile:
        return MemoTextView(body, held);
    // A GBK page is already in the encoding of the stored text, so it leaves the switch and is
    // returned uncopied.
    case PageRoute::Gbk:
        break;
    }
    return body;
}

std::string PageText(const Site& site, std::string_view body, std::string_view contentType)
{
    std::string held;
    // `held` ends with this function, so the view must become a string of its own before the
    // return.
    return OwnedText(PageTextView(site, body, contentType, held), held);
}

namespace {

// The parser of list `index` on the page's text; "没有" for an empty page-file text.
FrameCheck ParseText(const Site& site, int index, std::string_view text, EntrySink& out, std::string_view address)
{
    // Stays None when the parser is skipped, so an empty page-file text names no failed check.
    FrameCheck endedBy = FrameCheck::None;
    if (site.route == PageRoute::PageFile && text.empty())
        out.Add(kNoneEntry);
    else
        site.parse(text, index, out, &endedBy, address);
    return endedBy;
}

// A page of the UTF-8 route read as it is, where its parser can do so; false when it is to
// be converted into the stored text first.
bool ParsedAsUtf8(const Site& site, int index, std::string_view body, EntrySink& out, FrameCheck& endedBy)
{
    endedBy = FrameCheck::None;
    // On false the caller parses the page again into the same sink, so a parser that declines must
    // not have given it any entries by then, or they would stand there twice.
    return site.route == PageRoute::Utf8 && site.parser(index).ParseUtf8(body, out, &endedBy);
}

} // namespace

FrameCheck ParseBody(const Site& site, int index, std::string_view body, EntrySink& out, std::string_view address,
    std::string_view contentType)
{
    FrameCheck endedBy = FrameCheck::None;
    if (ParsedAsUtf8(site, index, body, out, endedBy))
        return endedBy;
    std::string held;
    return ParseText(site, index, PageTextView(site, body, contentType, held), out, address);
}

FrameCheck ParseOwnedBody(const Site& site, int index, std::span<char> body, EntrySink& out, std::string_view address,
    std::string_view contentType)
{
    const std::string_view page(body.data(), body.size());
    // Only the UTF-8 route writes over the caller's bytes; the others just read them.
    if (site.route != PageRoute::Utf8)
        return ParseBody(site, index, page, out, address, contentType);
    FrameCheck endedBy = FrameCheck::None;
    if (ParsedAsUtf8(site, index, page, out, endedBy))
        return endedBy;
    std::string held;
    // Must come after the direct attempt above, which needs the original UTF-8. From here on
    // `page` no longer shows the page as fetched, since it views the same bytes.
    return ParseText(site, index, Utf8ToGbkInPlace(body, held), out, address);
}

BookList ParseBody(
    const Site& site, int index, std::string_view body, std::string_view address, std::string_view contentType)
{
    return CollectEntries([&](EntrySink& out) { ParseBody(site, index, body, out, address, contentType); });
}

bool ListResult::hasEntries() const
{
    return !entries.empty() && !(entries.size() == 1 && entries[0] == kNoneEntry);
}

// Not the opposite of hasEntries: an empty list without a fetch error has no entries and yet is no
// failure, so Save stores it over an older list.
bool ListResult::failedRefresh() const
{
    return !fetchError.empty() || (entries.size() == 1 && entries[0] == kNoneEntry);
}

std::string ListResult::failureText() const
{
    if (hasEntries())
        return {};
    if (!fetchError.empty())
        return fetchError;
    return failure.failed() ? EnglishText(failure) : std::string();
}

std::string ListHost(const Site& site, int index, const HostTable& hosts)
{
    const ListSource& list = site.sources[static_cast<size_t>(index)];
    // A list's own host setting goes before the site's. With the prefix "top." and the setting's
    // value "site:8080" the result is "top.site:8080".
    return list.hostPrefix + hosts.Get(list.hostSetting.empty() ? site.hostSetting : list.hostSetting);
}

FetchResult FetchListPage(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel, std::optional<int> page)
{
    const int number = page.value_or(site.sources[static_cast<size_t>(index)].firstPage);
    if (site.route == PageRoute::PageFile)
        return DownloadPageFile(site.address(index, env.hosts, number), env.dataRoot, env.downloader, cancel);
    const ListRequest made = MakeListRequest(site, index, env.hosts, env.dataRoot, number);
    FetchResult result;
    // A request that could not be made is never sent; its error takes the place of a fetch error,
    // so ListFromPage treats both alike.
    if (made.error.empty())
        result = env.client.Fetch(made.request, cancel);
    else
        result.error = made.error;
    // Set after the fetch, whose assignment replaces the whole result and would wipe a warning set
    // earlier.
    result.warning = made.warning;
    return result;
}

ListResult ListFromPage(
    const Site& site, int index, const FetchResult& page, const std::string& host, std::string_view address)
{
    ListResult result;
    result.warning = page.warning;
    if (page.status == FetchStatus::Cancelled) {
        // The entries stay empty rather than "没有", and Refresh stops at this flag before anything
        // is saved.
        result.cancelled = true;
        return result;
    }
    if (!page.ok()) {
        result.fetchError = page.error;
        result.failure = page.Why();
        // A host the fetch named itself is kept; the list's host only fills a gap.
        if (result.failure.host.empty())
            result.failure.host = host;
        result.entries = NoneList();
        return result;
    }
    FrameCheck endedBy = FrameCheck::None;
    if (site.route == PageRoute::PageFile) {
        // The downloaded text has been through the route already.
        result.entries
            = page.body.empty() ? NoneList() : site.parse(page.body, index, result.fields, &endedBy, address);
    } else if (site.route == PageRoute::Gbk) {
        result.entries = site.parse(page.body, index, result.fields, &endedBy, address); // uncopied, as above
    } else {
        result.entries
            = site.parse(PageText(site, page.body, page.contentType), index, result.fields, &endedBy, address);
    }
    result.failure = FrameFailure(endedBy, host);
    return result;
}

ListResult FetchBookList(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel)
{
    ListResult list = site.sources[static_cast<size_t>(index)].maxPages > 1
        ? FetchListPages(site, index, env, cancel)
        : ListFromPage(site, index, FetchListPage(site, index, env, cancel), ListHost(site, index, env.hosts),
            site.address(index, env.hosts));
    // Runs for single-page and multi-page lists alike, before anyone saves or shows the entries.
    OrderByRank(list);
    return list;
}

RankingList::RankingList(const Site& site, int index, std::string dataRoot)
    : site_(site)
    , index_(index)
    , dataRoot_(std::move(dataRoot))
    , path_(CacheFilePath(dataRoot_, site.folder, site.lists[static_cast<size_t>(index)]))
{
}

std::optional<BookList> RankingList::Load() const
{
    if (!FileExists(path_))
        return std::nullopt;
    return LoadCacheFile(path_);
}

ListResult RankingList::Fetch(FetchEnv& env, const CancelFlag* cancel) const
{
    return FetchBookList(site_, index_, env, cancel);
}

SaveOutcome RankingList::Save(const ListResult& result, ListRecorder* recorder, const CancelFlag* cancel) const
{
    CreateFolders(CacheFolderPath(dataRoot_, site_.folder));
    SaveOutcome outcome;
    const bool recordsLater = recorder && recorder->RecordsLater();
    // Held until Save returns, so that the test of the old file, the write and the recording fall
    // under one lock. A recorder that records later gets a wait of zero. Failing to get the lock
    // does not stop the save, only an immediate recording.
    const ListLock lock(dataRoot_, path_, cancel, recordsLater ? std::chrono::milliseconds(0) : ListLock::kTimeOut);
    if (result.failedRefresh() && HoldsEntries(path_)) {
        outcome.kept = true;
        outcome.keptSince = ModifiedSeconds(path_);
    } else {
        // A FileError thrown here leaves the function before the recorder is reached, so no
        // snapshot exists of a list that was not stored.
        SaveCacheFile(path_, result.entries);
    }
    if (!recorder) {
        outcome.snapshot.why = "no history is kept";
    } else if (!lock.held() && !recordsLater) {
        // Recorded without the lock, the snapshot might not be of the file that stays.
        outcome.snapshot.why = cancel && cancel->load()
            ? "the refresh was cancelled while another program saved this list"
            : "another program held this list past the time-out";
    } else {
        const std::string why = result.failureText();
        // The recorder gets references, among them one to the local `why`; one that queues the
        // list must copy what it needs before it returns.
        outcome.snapshot = recorder->Record({ site_, index_, dataRoot_, result.entries, why, result.fields }, cancel);
    }
    return outcome;
}

RefreshOutcome RankingList::Refresh(FetchEnv& env, ListRecorder* recorder, const CancelFlag* cancel) const
{
    RefreshOutcome outcome { Fetch(env, cancel), {}, {} };
    if (outcome.list.cancelled)
        return outcome;
    try {
        // If Save throws, the assignment does not happen and `saved` keeps its defaults: nothing
        // kept, snapshot skipped. The fetched list stays in the outcome, so it can still be shown.
        outcome.saved = Save(outcome.list, recorder, cancel);
    } catch (const FileError& e) {
        outcome.saveError = e.what();
    }
    return outcome;
}

} // namespace shuhai
