// Saving a stored list on a disk that refuses it: the error reaches the caller, the list
// stored before stays byte for byte, and no temporary file is left behind.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "scan/page_file.h"
#include "support/disk_fault.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::DiskFault;
using testing::FaultName;
using testing::FolderNames;
using testing::G;
using testing::RunUnderDiskFault;
using testing::TempDir;
namespace fs = std::filesystem;

// The list stored before, with its bytes written out by hand.
const BookList kOldList = { G("【玄幻】『旧书』   作者:【某】 "), "" };
const std::string kOldBytes = G("【玄幻】『旧书』   作者:【某】 ") + "\r\n\r\n";

// A fetched list well over every limit the faults set.
BookList NewList()
{
    return BookList(5000, G("【都市】『新书』   作者:【另一人】 最新章节：【第一章】"));
}

// Saves the new list over the old one; empty when it failed as it must.
std::string SaveMustFail(const std::string& path)
{
    try {
        SaveCacheFile(path, NewList());
    } catch (const FileError& e) {
        if (std::string(e.what()).find(path) == std::string::npos)
            return std::string("the error does not name the file: ") + e.what();
        return "";
    }
    return "the save reported success";
}

TEST(DiskFault, SaveOnAFaultyDiskKeepsTheStoredListAndLeavesNoTemporary)
{
    for (DiskFault fault : { DiskFault::ReadOnly, DiskFault::FileSizeLimit }) {
        SCOPED_TRACE(FaultName(fault));
        TempDir dataRoot;
        const std::string site = G("小说520");
        const std::string path = CacheFilePath(dataRoot.root(), site, G("总点击榜"));
        ASSERT_TRUE(MakeFolders(CacheFolderPath(dataRoot.root(), site)));
        SaveCacheFile(path, kOldList);

        const auto report = RunUnderDiskFault(fault, dataRoot.path().string(), [&] { return SaveMustFail(path); });
        if (!report) {
            std::printf("skipped: this machine cannot make a %s\n", FaultName(fault));
            continue;
        }
        EXPECT_EQ(*report, "");
        EXPECT_EQ(ReadWholeFile(path), kOldBytes);
        EXPECT_EQ(FolderNames(CacheFolderPath(dataRoot.root(), site)), std::vector<std::string> { "总点击榜.txt" });
    }
}

TEST(DiskFault, FileSizeLimitInTheTestsOwnProcess)
{
    // The form a window test uses, where the save runs in the test's process.
    TempDir dataRoot;
    const std::string path = dataRoot.root() + "list.txt";
    SaveCacheFile(path, kOldList);
    {
        testing::ScopedFileSizeLimit limit(16);
        EXPECT_EQ(SaveMustFail(path), "");
    }
    EXPECT_EQ(ReadWholeFile(path), kOldBytes);
    EXPECT_EQ(FolderNames(dataRoot.path().string()), std::vector<std::string> { "list.txt" });
    SaveCacheFile(path, NewList()); // the limit is gone again
}

TEST(DiskFault, SaveOnAFullFileSystemKeepsTheStoredList)
{
    TempDir dataRoot;
    const std::string folder = dataRoot.path().string();
    // The small file system lives only in the child: every check runs there.
    const auto report = RunUnderDiskFault(DiskFault::Full, folder, [&]() -> std::string {
        const std::string path = folder + "/list.txt";
        SaveCacheFile(path, kOldList);
        // Fill what is left of the file system.
        const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) { }
        const int fillError = errno;
        ::close(fd);
        if (fillError != ENOSPC)
            return std::string("the file system did not fill up: ") + std::strerror(fillError);
        std::string problems = SaveMustFail(path);
        if (ReadWholeFile(path) != kOldBytes)
            problems += " the stored list changed;";
        if (FolderNames(folder) != std::vector<std::string> { "filler", "list.txt" })
            problems += " a temporary file is left;";
        return problems;
    });
    if (!report)
        GTEST_SKIP() << "this machine cannot mount a small file system in a private mount namespace";
    EXPECT_EQ(*report, "");
}

// A page source that always delivers one small page.
class OnePage : public PageFetcher {
public:
    FetchResult Fetch(const FetchRequest&, const CancelFlag*) override
    {
        FetchResult page;
        page.status = FetchStatus::Ok;
        page.httpStatus = 200;
        page.body = "<html>";
        return page;
    }
};

TEST(DiskFault, AFolderThatCannotBeMadeIsReportedWithItsReason)
{
    TempDir dataRoot;
    const std::string folder = dataRoot.path().string();
    // The site folder and the page file's folder do not exist yet on the read-only disk.
    const auto report = RunUnderDiskFault(DiskFault::ReadOnly, folder, [&]() -> std::string {
        const std::string readOnly = std::strerror(EROFS);
        std::string problems;
        try {
            CreateFolders(CacheFolderPath(dataRoot.root(), G("小说520")));
            problems += " the folder was made;";
        } catch (const FileError& e) {
            if (std::string(e.what()).find("小说520/\": " + readOnly) == std::string::npos)
                problems += std::string(" the folder's error: ") + e.what() + ";";
        }
        OnePage page;
        const FetchResult download = DownloadPageFile("http://127.0.0.1/", dataRoot.root(), page);
        if (download.ok() || download.error.find(readOnly) == std::string::npos)
            problems += " the page file's error: " + download.error + ";";
        return problems;
    });
    if (!report)
        GTEST_SKIP() << "this machine cannot make a read-only folder in a private mount namespace";
    EXPECT_EQ(*report, "");
}

TEST(DiskFault, FileWhereTheSiteFolderShouldBe)
{
    TempDir dataRoot;
    const std::string site = G("小说520");
    const std::string folderPath = CacheFolderPath(dataRoot.root(), site);
    const std::string blocker = folderPath.substr(0, folderPath.size() - 1); // no trailing "/"
    WriteFileAtomic(blocker, "not a folder");
    EXPECT_FALSE(MakeFolders(folderPath));
    EXPECT_THROW(SaveCacheFile(CacheFilePath(dataRoot.root(), site, G("总点击榜")), NewList()), FileError);
    EXPECT_EQ(ReadWholeFile(blocker), "not a folder");
    EXPECT_EQ(FolderNames(dataRoot.path().string()), std::vector<std::string> { "小说520" });
}

} // namespace
} // namespace shuhai
