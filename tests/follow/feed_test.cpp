// The Atom feed of a list's changes, read back as a feed reader would.
#include "follow/feed.h"

#include <gtest/gtest.h>

#include "follow/python_check.h"
#include "scan/files.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;

// The author holds <, > and &, which would break the XML or change the name if they were not
// escaped.
std::string Book(const std::string& title)
{
    return G("『" + title + "』   作者:【某<人>&】");
}

// Whether the document is an Atom feed with what a reader needs (ids, titles, RFC 3339
// times), then the feed's id, updated time, and each entry's id and title, one a line.
constexpr const char* kReadFeed = R"py(
import re, sys, xml.etree.ElementTree as ET
A = '{http://www.w3.org/2005/Atom}'
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == A + 'feed', root.tag
stamp = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$')
for node in [root] + root.findall(A + 'entry'):
    for need in ('id', 'title', 'updated'):
        assert len(node.findall(A + need)) == 1, need
    assert stamp.match(node.find(A + 'updated').text)
assert root.find(A + 'author/' + A + 'name').text
print(root.find(A + 'id').text)
print(root.find(A + 'updated').text)
for entry in root.findall(A + 'entry'):
    print(entry.find(A + 'id').text, entry.find(A + 'title').text)
    print(entry.find(A + 'content').text.strip())
)py";

std::vector<ListChange> Refreshes(int count)
{
    std::vector<ListChange> refreshes;
    // Newest first, one hour apart. In refresh i the book 书i climbs from 2 to 1, 新书 enters at 2
    // and 旧书 drops from 1, so every refresh has one change of each kind.
    for (int i = count; i >= 1; --i) {
        refreshes.push_back({ 1'800'000'000 + i * 3600,
            ListChanges(
                { Book("旧书"), Book("书" + std::to_string(i)) }, { Book("书" + std::to_string(i)), Book("新书") }) });
    }
    return refreshes;
}

TEST(AtomFeed, IsAtomWithStableIdsAndAtMostFiftyRefreshes)
{
    const testing::TempDir dir;
    // The list's name has characters that need escaping in the XML text and percent-encoding in
    // the id.
    const FeedList list { "xs520", "小说520", "总榜 & <周榜>", "http://www.xs520.com/top?a=1&b=2" };
    const std::string path = dir.root() + "feed.xml";

    WriteFileAtomic(path, AtomFeed(list, Refreshes(3), 1'800'000'000 + 3 * 3600));
    const std::string first = testing::PythonCheck(kReadFeed, path);
    // Cuts after the second line feed, leaving the feed's id and its updated time. The time is
    // that of the newest refresh: 1800000000 is 08:00 UTC, and three hours later is 11:00.
    EXPECT_EQ(first.substr(0, first.find('\n', first.find('\n') + 1) + 1),
        "tag:shuhai.org,2026:list/xs520/%E6%80%BB%E6%A6%9C%20%26%20%3C%E5%91%A8%E6%A6%9C%3E\n"
        "2027-01-15T11:00:00Z\n");
    // An entry's id ends in the time of its refresh: 1800000000 + 3 * 3600 = 1800010800.
    EXPECT_NE(first.find("/1800010800 小说520 · 总榜 & <周榜>：新上榜 1 · 上升 1 · 跌出 1\n"
                         "上升 第 1 名 『书3』 某<人>&（原第 2 名）\n"
                         "新上榜 第 2 名 『新书』 某<人>&\n"
                         "跌出 『旧书』 某<人>&（原第 1 名）"),
        std::string::npos)
        << first;

    // The id of a refresh is the same in every feed that holds it.
    WriteFileAtomic(path, AtomFeed(list, Refreshes(4), 1'800'000'000 + 4 * 3600));
    const std::string next = testing::PythonCheck(kReadFeed, path);
    // Takes the id of each entry, from its line break up to the first space, which is safe to cut
    // at because spaces inside the id are percent-encoded. The feed's own id is on the first line
    // with no line break before it, so it is passed over.
    for (size_t at = first.find("\ntag:"); at != std::string::npos; at = first.find("\ntag:", at + 1))
        EXPECT_NE(next.find(first.substr(at, first.find(' ', at) - at)), std::string::npos);

    WriteFileAtomic(path, AtomFeed(list, Refreshes(80), 1'800'000'000 + 80 * 3600));
    const std::string later = testing::PythonCheck(kReadFeed, path);
    // Two lines for the feed, then four for each of the 50 entries: one with id and title, three
    // of content.
    EXPECT_EQ(std::count(later.begin(), later.end(), '\n'), 2 + 50 * 4) << later.substr(0, 300);
    EXPECT_NE(later.find("/1800288000 "), std::string::npos) << "the newest refresh";
    // The 50 newest are refreshes 80 to 31, so the first left out is number 30, at 1800000000 + 30
    // * 3600. The space after the number makes sure that a whole id is matched.
    EXPECT_EQ(later.find("/1800108000 "), std::string::npos) << "the 51st is left out";
}

TEST(ListChanges, NothingForAnUnchangedOrFailedList)
{
    const BookList list = { Book("甲"), Book("乙") };
    EXPECT_TRUE(ListChanges(list, list).empty());
    // A list holding only the marker of a failed refresh must not make its former books look
    // dropped.
    EXPECT_TRUE(ListChanges(list, { std::string(kNoneEntry) }).empty());
}

} // namespace
} // namespace shuhai
