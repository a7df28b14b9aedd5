// Stored ranking lists.
#include "scan/cache_file.h"

#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai {

// Turns a list of GBK entries into line-based text and back, and builds the path of the file that
// holds it. Saving formats the whole list in memory before one atomic write; loading reads the
// whole file before parsing. Empty entries survive the round trip, but an entry holding CR, LF or
// NUL would not come back whole.
std::string CacheFolderPath(const std::string& dataRoot, const std::string& siteFolderGbk)
{
    return dataRoot + GbkToUtf8(siteFolderGbk) + "/";
}

std::string CacheFilePath(const std::string& dataRoot, const std::string& siteFolderGbk, const std::string& listNameGbk)
{
    return CacheFolderPath(dataRoot, siteFolderGbk) + GbkToUtf8(listNameGbk) + ".txt";
}

std::string FormatCacheText(const BookList& entries)
{
    size_t size = 0;
    for (const auto& e : entries)
        size += e.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& e : entries) {
        text += e;
        text += "\r\n";
    }
    return text;
}

BookList ParseCacheText(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    BookList entries;
    size_t start = 0;
    while (start < bytes.size()) {
        // A plain loop: find_first_of looks each byte up in its set, several times slower.
        size_t end = start;
        // Comparing single bytes works on GBK because the second byte of a character is 0x40 or
        // above, so it cannot look like CR or LF.
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (end == bytes.size()) {
            entries.emplace_back(bytes.substr(start));
            break;
        }
        entries.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one line end, but a following LF is another: "a\r\n\nb" gives "a", ""
        // and "b".
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return entries;
}

BookList LoadCacheFile(const std::string& path)
{
    return ParseCacheText(ReadWholeFile(path));
}

void SaveCacheFile(const std::string& path, const BookList& entries)
{
    WriteFileAtomic(path, FormatCacheText(entries));
}

} // namespace shuhai
