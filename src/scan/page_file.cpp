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
        WriteFileAtomic(path, result.body);
        result.body = MemoText(ReadWholeFile(path));
    } catch (const FileError& e) {
        result.status = FetchStatus::Failed;
        result.error = e.what();
        result.body.clear();
    }
    return result;
}

} // namespace shuhai
