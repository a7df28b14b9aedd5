// One ranking list: load, fetch, save.
#include "sites/refresh.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "scan/cache_file.h"
#include "scan/files.h"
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

// The observers alive, oldest first. The lock is held while one is told, so that none
// goes away in the middle of a call from a batch's thread.
std::mutex observersLock;
std::vector<StoredListObserver*> observers;

void TellStored(const StoredList& list)
{
    const std::lock_guard lock(observersLock);
    if (!observers.empty())
        observers.back()->ListStored(list);
}

} // namespace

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
    case PageRoute::Gbk:
        break;
    }
    return body;
}

std::string PageText(const Site& site, std::string_view body, std::string_view contentType)
{
    std::string held;
    return OwnedText(PageTextView(site, body, contentType, held), held);
}

FrameCheck ParseBody(const Site& site, int index, std::string_view body, EntrySink& out, std::string_view address,
    std::string_view contentType)
{
    std::string held;
    const std::string_view text = PageTextView(site, body, contentType, held);
    FrameCheck endedBy = FrameCheck::None;
    if (site.route == PageRoute::PageFile && text.empty())
        out.Add(kNoneEntry);
    else
        site.parse(text, index, out, &endedBy, address);
    return endedBy;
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
    return list.hostPrefix + hosts.Get(list.hostSetting.empty() ? site.hostSetting : list.hostSetting);
}

FetchResult FetchListPage(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel, std::optional<int> page)
{
    const int number = page.value_or(site.sources[static_cast<size_t>(index)].firstPage);
    if (site.route == PageRoute::PageFile)
        return DownloadPageFile(site.address(index, env.hosts, number), env.dataRoot, env.downloader, cancel);
    const ListRequest made = MakeListRequest(site, index, env.hosts, env.dataRoot, number);
    FetchResult result;
    if (made.error.empty())
        result = env.client.Fetch(made.request, cancel);
    else
        result.error = made.error;
    result.warning = made.warning;
    return result;
}

ListResult ListFromPage(
    const Site& site, int index, const FetchResult& page, const std::string& host, std::string_view address)
{
    ListResult result;
    result.warning = page.warning;
    if (page.status == FetchStatus::Cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!page.ok()) {
        result.fetchError = page.error;
        result.failure = page.Why();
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

ObservingStoredLists::ObservingStoredLists(StoredListObserver& observer)
    : observer_(observer)
{
    const std::lock_guard lock(observersLock);
    observers.push_back(&observer_);
}

ObservingStoredLists::~ObservingStoredLists()
{
    const std::lock_guard lock(observersLock);
    const auto newest = std::find(observers.rbegin(), observers.rend(), &observer_);
    observers.erase(std::next(newest).base());
}

void RankingList::Save(const BookList& entries, const std::string& fetchError, const EntryFields& fields) const
{
    CreateFolders(CacheFolderPath(dataRoot_, site_.folder));
    SaveCacheFile(path_, entries);
    TellStored(StoredList { site_, index_, dataRoot_, entries, fetchError, fields });
}

} // namespace shuhai
