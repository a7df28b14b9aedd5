// Fetching and parsing one ranking list: the part of a refresh that may run on a
// worker thread. Saving the list is the caller's step.
#pragma once

#include <stdexcept>
#include <string>

#include "scan/entry.h"
#include "scan/fetch.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai {

// The parser of a site that is not built yet.
class NotAvailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FetchEnv {
    const HostTable& hosts;
    std::string dataRoot;
    PageFetcher& client; // the run's one client, with its cookies
    PageFetcher& downloader; // the separate page-file download
};

struct ListResult {
    bool cancelled = false;
    BookList entries;
    std::string fetchError; // why the fetch failed, when it did ("没有" is in entries)
};

// The page text of a fetched body along the site's route.
std::string PageText(const Site& site, const std::string& body);

// The entries of a fetched body for list `index`: the route, then the parser; "没有"
// for an empty page-file text. Throws NotAvailable for a site without a parser. The body
// is taken, so that it is freed once the route has made the page text.
BookList ParseBody(const Site& site, int index, std::string body);

// Fetch and parse: a failed fetch is the single entry "没有". Throws NotAvailable.
ListResult FetchBookList(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel = nullptr);

} // namespace shuhai
