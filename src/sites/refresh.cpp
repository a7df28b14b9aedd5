// Fetching and parsing one ranking list.
#include "sites/refresh.h"

#include "scan/encoding.h"
#include "scan/files.h"
#include "scan/page_file.h"

namespace shuhai {
namespace {

BookList NoneList()
{
    return BookList { std::string(kNoneEntry) };
}

} // namespace

std::string PageText(const Site& site, const std::string& body)
{
    switch (site.route) {
    case PageRoute::Utf8:
        return StrictUtf8PageToGbk(body);
    case PageRoute::PageFile:
        return MemoText(body);
    case PageRoute::Gbk:
        break;
    }
    return body;
}

BookList ParseBody(const Site& site, int index, const std::string& body)
{
    const std::string text = PageText(site, body);
    if (site.route == PageRoute::PageFile && text.empty())
        return NoneList();
    return site.parse(text, index);
}

ListResult FetchBookList(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel)
{
    ListResult result;
    const std::string url = site.address(index, env.hosts);
    FetchResult page = site.route == PageRoute::PageFile ? DownloadPageFile(url, env.dataRoot, env.downloader, cancel)
                                                         : env.client.Fetch(url, cancel);
    if (page.status == FetchStatus::Cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!page.ok()) {
        result.fetchError = page.error;
        result.entries = NoneList();
        return result;
    }
    if (site.route == PageRoute::PageFile) {
        // The downloaded text has been through the route already.
        result.entries = page.body.empty() ? NoneList() : site.parse(page.body, index);
    } else {
        result.entries = site.parse(PageText(site, page.body), index);
    }
    return result;
}

} // namespace shuhai
