// The page-file route: a ranking page downloaded to DataRoot + "tmp/tmp.htm" and taken
// as text, for the site whose pages are fetched that way.
#pragma once

#include <string>

#include "scan/fetch.h"

namespace shuhai {

std::string PageFilePath(const std::string& dataRoot);

// Downloads `url` with `downloader`, replaces the page file (creating its folder) by the
// downloaded bytes and gives back their text as MemoText makes it. The earlier file is
// replaced only by a download that succeeded, and a download the file cannot take fails.
FetchResult DownloadPageFile(
    const std::string& url, const std::string& dataRoot, PageFetcher& downloader, const CancelFlag* cancel = nullptr);

} // namespace shuhai
