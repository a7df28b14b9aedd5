// Stored lists: format, reading rules, file names and atomic replacement.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;
namespace fs = std::filesystem;

TEST(CacheFile, WritesEveryEntryWithCrLfAndReadsItBack)
{
    const BookList entries = { G("『书』   作者:【某】 "), "", "plain" };
    const std::string text = FormatCacheText(entries);
    EXPECT_EQ(text, G("『书』   作者:【某】 ") + "\r\n\r\nplain\r\n");
    EXPECT_EQ(ParseCacheText(text), entries);
    EXPECT_EQ(FormatCacheText({}), "");
    EXPECT_TRUE(ParseCacheText("").empty());
}

TEST(CacheFile, ReadsEveryLineEndAndStopsAtNul)
{
    const struct {
        std::string bytes;
        BookList want;
    } cases[] = {
        { "a\nb\rc\r\nd", { "a", "b", "c", "d" } },
        { "a\r\n", { "a" } }, // a final line end adds no empty entry
        { "a\n\nb\n", { "a", "", "b" } }, // an empty line between two ends does
        { "\r\r\n", { "", "" } },
        { std::string("a\r\nb\0c\r\nd", 9), { "a", "b" } }, // NUL ends the text
        { std::string("\0a", 2), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCacheText(c.bytes), c.want);
}

TEST(CacheFile, EntryHoldingALineBreakComesBackSplit)
{
    EXPECT_EQ(ParseCacheText(FormatCacheText({ "a\nb" })), (BookList { "a", "b" }));
}

TEST(CacheFile, PathUsesUtf8NamesUnderDataRoot)
{
    EXPECT_EQ(CacheFilePath("/d/", G("小说吧"), G("周点击榜&总推荐榜")), "/d/小说吧/周点击榜&总推荐榜.txt");
}

TEST(CacheFile, SaveReplacesTheOldListAndLoadReadsIt)
{
    TempDir dir;
    const std::string path = dir.root() + "list.txt";
    SaveCacheFile(path, { "old" });
    SaveCacheFile(path, { "new", "two" });
    EXPECT_EQ(ReadWholeFile(path), "new\r\ntwo\r\n");
    EXPECT_EQ(LoadCacheFile(path), (BookList { "new", "two" }));
    SaveCacheFile(path, {});
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(CacheFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.root() + "list.txt";
    SaveCacheFile(path, { "kept" });
    // A folder in the way of the rename makes the write fail after the temporary exists.
    const std::string blocked = dir.root() + "blocked.txt";
    fs::create_directory(blocked);
    fs::create_directory(blocked + "/inside");
    EXPECT_THROW(SaveCacheFile(blocked, { "x" }), FileError);
    EXPECT_THROW(SaveCacheFile(dir.root() + "missing/list.txt", { "x" }), FileError);
    EXPECT_EQ(ReadWholeFile(path), "kept\r\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.root()))
        ++files;
    EXPECT_EQ(files, 2u); // list.txt and the blocking folder, no temporary
}

TEST(CacheFile, UnreadableFileIsAnErrorNamingIt)
{
    try {
        LoadCacheFile("/nonexistent/list.txt");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/list.txt"), std::string::npos);
    }
}

// A file is read whole whether its size is known beforehand or not (a pipe, /proc).
TEST(ReadWholeFile, ReadsFilesOfEverySizeAndFilesWithoutOne)
{
    TempDir dir;
    for (const size_t size : { size_t { 0 }, size_t { 1 }, size_t { 65536 }, size_t { 200001 } }) {
        std::string bytes(size, 'x');
        for (size_t i = 0; i < size; i += 4099)
            bytes[i] = static_cast<char>(i);
        WriteFileAtomic(dir.root() + "f", bytes);
        EXPECT_TRUE(ReadWholeFile(dir.root() + "f") == bytes) << size;
    }
    const std::string status = ReadWholeFile("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_EQ(status.back(), '\n');
}

TEST(MemoText, NormalisesLineBreaksAndStopsAtNul)
{
    EXPECT_EQ(MemoText("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(MemoText(std::string("x\0y", 3)), "x");
    EXPECT_EQ(MemoText("\n\r"), "\r\n\r\n");
}

} // namespace
} // namespace shuhai
