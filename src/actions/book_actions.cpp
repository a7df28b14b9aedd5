// Title extraction, the fixed addresses of the book actions and the reader start.
#include "actions/book_actions.h"

#include "actions/process.h"
#include "scan/encoding.h"
#include "scan/entry.h"
#include "scan/files.h"

namespace shuhai {
namespace {

constexpr std::string_view kTitleEnd = "\xA1\xBB"; // 』

} // namespace

// When no opening marker is found from the cursor, FindMarker gives -1 and a two-byte marker puts
// s at 1. Example with cursor 1: the text 『AB』 has its markers at bytes 0 and 4; the first is
// missed, s = -1 + 2 = 1, the close is found at 4, s becomes 2 and the field is bytes 2 to 3,
// "AB".
std::string TakeTitleField(std::string_view text, std::string_view open, std::string_view close, Offset& cursor)
{
    const Offset o = FindMarker(open, text, cursor);
    Offset s = o + static_cast<Offset>(open.size());
    const Offset c = FindMarker(close, text, s);
    // Set before the field is judged, so the caller sees the closing marker's offset, or -1 when
    // there is none, even if the field is empty.
    cursor = c;
    // The closing marker was searched from byte 1; the field itself never starts there.
    if (s == 1)
        s = 2;
    // Covers a missing closing marker (-1) as well as an empty field, and keeps the length below
    // from going negative.
    if (c <= s)
        return {};
    return std::string(text.substr(static_cast<size_t>(s), static_cast<size_t>(c - s)));
}

std::optional<std::string> TitleFromMemoText(std::string_view memoText)
{
    if (memoText.empty())
        return std::nullopt;
    Offset cursor = 1;
    return TakeTitleField(memoText, label::kTitleOpen, kTitleEnd, cursor);
}

std::string ShopSearchAddress(const HostTable& hosts, std::string_view title)
{
    return "http://" + hosts.Get("HostJoyo") + "/search/search.asp?source=tavinek&searchWord=" + std::string(title);
}

std::string PromotedBookAddress(const HostTable& hosts)
{
    return "http://" + hosts.Get("HostPromotedBook") + "/";
}

std::string ForumHomeAddress(const HostTable& hosts)
{
    return "http://" + hosts.Get("HostForum") + "/";
}

std::string ReaderLocationFile(const std::string& dataRoot)
{
    // Joined without a separator, so dataRoot has to end in one.
    return dataRoot + "path.txt";
}

std::vector<std::string> ReaderArguments(std::string_view title)
{
    std::vector<std::string> words;
    size_t begin = 0;
    // The bound includes title.size(), and the last word sets begin to size + 1, which ends the
    // loop. An empty title makes one pass and yields no words.
    while (begin <= title.size()) {
        size_t end = title.find(' ', begin);
        if (end == std::string_view::npos)
            end = title.size();
        if (end > begin)
            words.push_back(GbkToUtf8(title.substr(begin, end - begin)));
        begin = end + 1;
    }
    return words;
}

std::string ReaderLocationFromFile(const std::string& bytes)
{
    std::string location = MemoText(bytes);
    while (!location.empty() && (location.back() == '\r' || location.back() == '\n'))
        location.pop_back();
    return location;
}

void StartReader(const std::string& location, std::string_view title)
{
    StartDetached(location, ReaderArguments(title));
}

} // namespace shuhai
