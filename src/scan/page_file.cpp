// The page-file route.
#include "scan/page_file.h"

#include "scan/files.h"

namespace shuhai {

std::string PageFilePath(const std::string& dataRoot)
{
    return dataRoot + "tmp/tmp.htm";
}

FetchResult DownloadPageFile(
    const std::string& url, const std::string& dataRoot, PageFetcher& downloader, const CancelFlag* cancel)
{
    MakeFolders(dataRoot + "tmp/");
    FetchResult result = downloader.Fetch(url, cancel);
    if (!result.ok())
        return result;
    const std::string path = PageFilePath(dataRoot);
    try {
        CreateFolders(dataRoot + "tmp/"); // again, for the reason when it cannot be made
        // The file is kept for whoever looks at it; the text comes from the bytes in
        // hand, since another process may replace the file at any moment.
        WriteFileAtomic(path, result.body);
        result.body = MemoText(result.body);
    } catch (const FileError& e) {
        result.status = FetchStatus::Failed;
        result.error = e.what();
        result.body.clear();
    }
    return result;
}

} // namespace shuhai
