// Fuzz target: reading a stored list file of any content, and writing it back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "scan/cache_file.h"

namespace {

// The rule for reading a stored list: up to the first NUL; lines end at CR LF, a lone
// CR or a lone LF; a line end just before the end adds no empty entry.
shuhai::BookList SlowParse(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    shuhai::BookList entries;
    std::string line;
    bool open = false; // a line has begun and not ended
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            entries.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        entries.push_back(line);
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const BookList entries = ParseCacheText(bytes);
    FUZZ_CHECK(entries == SlowParse(bytes));
    // What is read back writes the same list again.
    const std::string text = FormatCacheText(entries);
    FUZZ_CHECK(ParseCacheText(text) == entries);
    FUZZ_CHECK(FormatCacheText(ParseCacheText(text)) == text);
    return 0;
}
