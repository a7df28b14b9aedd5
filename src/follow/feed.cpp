// Writing the Atom feed of a list.
#include "follow/feed.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "follow/events.h"
#include "follow/text.h"
#include "history/book.h"
#include "scan/encoding.h"

namespace shuhai {
namespace {

// Builds the Atom document of one list as a string: AtomFeed writes the head, then one entry a
// refresh, with its title from ChangeTitle and its lines from ChangeLine. ListChanges finds such
// changes by running DetectEvents with a matcher that takes every titled book. Captions, names and
// lines are escaped for XML as they are joined in, while the parts of an id are percent-encoded,
// which leaves nothing in them for XML to escape.
constexpr std::string_view kIdPrefix = "tag:shuhai.org,2026:list/";

// The bytes of an id outside the unreserved set of URIs as %XX.
std::string PercentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, since isalnum is undefined for negative values and a negative char shifted
        // right would index kHex below its start.
        const auto byte = static_cast<unsigned char>(c);
        // The bound keeps out high bytes that some locales count as letters; 书 (E4 B9 A6) thus
        // always becomes %E4%B9%A6.
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            out += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::string ChangeLine(const BookEvent& change)
{
    const BookFields& fields = change.book;
    std::string book = "『" + GbkToUtf8(fields.title.empty() ? change.entry : fields.title) + "』";
    if (fields.author)
        book += " " + GbkToUtf8(*fields.author);
    const std::string rank = change.rank ? "第 " + std::to_string(*change.rank) + " 名 " : "";
    const std::string before = change.previousRank ? "（原第 " + std::to_string(*change.previousRank) + " 名）" : "";
    switch (change.kind) {
    case EventKind::Entered:
        return "新上榜 " + rank + book;
    case EventKind::Top10:
    case EventKind::Rose:
        return "上升 " + rank + book + before;
    case EventKind::Dropped:
        break;
    }
    return "跌出 " + book + before;
}

std::string ChangeTitle(const FeedList& list, const ListChange& refresh)
{
    int entered = 0;
    int rose = 0;
    int dropped = 0;
    // Top10 and Rose share one counter, as ChangeLine words both as a rise.
    for (const BookEvent& change : refresh.changes)
        ++(change.kind == EventKind::Entered ? entered : change.kind == EventKind::Dropped ? dropped : rose);
    std::string counts;
    // Counts of zero are left out: 2 entered, 0 risen and 1 dropped give "新上榜 2 · 跌出 1".
    const auto add = [&](const char* what, int n) {
        if (n > 0)
            counts += (counts.empty() ? "" : " · ") + std::string(what) + " " + std::to_string(n);
    };
    add("新上榜", entered);
    add("上升", rose);
    add("跌出", dropped);
    return list.siteCaption + " · " + list.listName + "：" + counts;
}

} // namespace

std::vector<BookEvent> ListChanges(const BookList& previous, const BookList& current, const EntryFields& previousFields,
    const EntryFields& currentFields)
{
    // A threshold of 1 place, whatever the reader set for notifications: the feed tells every
    // rise.
    return DetectEvents(FollowMatcher::Everything(), previous, current, 1, previousFields, currentFields);
}

std::string Rfc3339Time(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc {};
    // In UTC, which the Z at the end of the format promises.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string AtomFeed(const FeedList& list, const std::vector<ListChange>& refreshes, int64_t updated)
{
    const std::string id = std::string(kIdPrefix) + PercentEncoded(list.siteKey) + "/" + PercentEncoded(list.listName);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
    xml += "  <id>" + id + "</id>\n";
    xml += "  <title>" + XmlEscaped(list.siteCaption + " · " + list.listName) + "</title>\n";
    xml += "  <updated>" + Rfc3339Time(updated) + "</updated>\n";
    xml += "  <author><name>书海观潮台</name></author>\n";
    xml += "  <generator>书海观潮台</generator>\n";
    if (!list.address.empty())
        xml += "  <link rel=\"alternate\" href=\"" + XmlEscaped(list.address) + "\"/>\n";
    // With more refreshes than the feed holds, those at the end, the oldest, are left out.
    const size_t count = std::min(refreshes.size(), kFeedRefreshes);
    for (size_t i = 0; i < count; ++i) {
        const ListChange& refresh = refreshes[i];
        xml += "  <entry>\n";
        // Named by time and not by position, which shifts with each new refresh; a feed reader
        // would then take old entries for new ones.
        xml += "    <id>" + id + "/" + std::to_string(refresh.time) + "</id>\n";
        xml += "    <title>" + XmlEscaped(ChangeTitle(list, refresh)) + "</title>\n";
        xml += "    <updated>" + Rfc3339Time(refresh.time) + "</updated>\n";
        xml += "    <content type=\"text\">";
        for (const BookEvent& change : refresh.changes)
            xml += XmlEscaped(ChangeLine(change)) + "\n";
        xml += "</content>\n  </entry>\n";
    }
    xml += "</feed>\n";
    return xml;
}

std::string FeedFilePath(const std::string& dataRoot, const std::string& siteFolderGbk, const std::string& listNameGbk)
{
    // dataRoot is joined as it stands, so it must end in a slash.
    return dataRoot + "feeds/" + GbkToUtf8(siteFolderGbk) + "/" + GbkToUtf8(listNameGbk) + ".xml";
}

} // namespace shuhai
