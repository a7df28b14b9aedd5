// Stored ranking lists: one GBK text file a list, one entry a line, CR LF after each.
#pragma once

#include <string>

#include "scan/entry.h"

namespace shuhai {

// DataRoot + site folder + "/" + list name + ".txt"; the GBK names become UTF-8,
// the file names of this platform.
std::string CacheFolderPath(const std::string& dataRoot, const std::string& siteFolderGbk);
std::string CacheFilePath(
    const std::string& dataRoot, const std::string& siteFolderGbk, const std::string& listNameGbk);

// The file's content for a list: every entry followed by CR LF; nothing for no entries.
std::string FormatCacheText(const BookList& entries);

// The entries of a file's content: lines end at CR LF, lone CR or lone LF; a NUL ends
// the text; a line end just before the end adds no empty entry.
BookList ParseCacheText(std::string_view bytes);

// Whole-file read and atomic write; both throw FileError.
BookList LoadCacheFile(const std::string& path);
void SaveCacheFile(const std::string& path, const BookList& entries);

} // namespace shuhai
