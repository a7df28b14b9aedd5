// The page-file route: a ranking page downloaded to DataRoot + "tmp/tmp.htm" and read
// back as text, for the site whose pages are fetched that way.
#pragma once

#include <string>

#include "scan/fetch.h"

namespace shuhai {

std::string PageFilePath(const std::string& dataRoot);

// Downloads `url` with `downloader` into the page file (creating its folder) and gives
// back the file's text as MemoText makes it. The earlier file is replaced only by a
// download that succeeded, and never read in place of a failed one.
FetchResult DownloadPageFile(
    const std::string& url, const std::string& dataRoot, PageFetcher& downloader, const CancelFlag* cancel = nullptr);

} // namespace shuhai
