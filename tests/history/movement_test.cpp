// How a ranking moved: the book fields of an entry and the comparison of two lists.
#include <gtest/gtest.h>

#include "history/book.h"
#include "history/movement.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

// An entry as the sites write them: category, title, author field, a tail.
std::string E(std::string_view title, std::string_view author = "")
{
    // Built in UTF-8 and encoded as a whole at the end. An empty author leaves the author field
    // out altogether; it does not write an empty one.
    std::string utf8 = "【玄幻】『" + std::string(title) + "』   ";
    if (!author.empty())
        utf8 += "作者:【" + std::string(author) + "】 ";
    return G(utf8 + "最新章节：【第一章】");
}

TEST(BookFields, TitleAndAuthorFieldWhereTheyAre)
{
    BookFields f = BookFieldsOf(E("斗破苍穹", "天蚕土豆"));
    EXPECT_EQ(f.title, G("斗破苍穹"));
    EXPECT_EQ(f.author, G("天蚕土豆"));

    f = BookFieldsOf(E("寸芒"));
    EXPECT_EQ(f.title, G("寸芒"));
    EXPECT_FALSE(f.author.has_value());

    // The title mark is opened and not closed. Then there is no title, and the author is missing
    // as well, so the entry is later known by its whole text.
    f = BookFieldsOf(G("『没有结尾   作者:【某人"));
    EXPECT_EQ(f.title, "");
    EXPECT_FALSE(f.author.has_value());
}

TEST(BookFields, KeyIsTitlePlusAuthorOrTheWholeEntry)
{
    // Entries 0 and 1 name one book in spite of different category and tail. Entry 2 has another
    // author and entry 3 none, which makes both other books. Entries 4 to 6 have no title marks
    // and are known by their whole line.
    const BookList list { E("遮天", "辰东"), G("『遮天』 作者:【辰东】 字数：【1830K】"), E("遮天", "别人"), E("遮天"),
        G("无书名的一行"), G("另一行"), G("遮天"), G("『遮天』") };
    const ListBooks books(list, {});
    const auto key = [&](size_t i) { return books.Key(i); };
    EXPECT_TRUE(key(0) == key(1));
    // Equal keys must hash alike, or a hash table would not find a book under its own key.
    EXPECT_EQ(BookKeyHash()(key(0)), BookKeyHash()(key(1)));
    EXPECT_FALSE(key(0) == key(2));
    EXPECT_FALSE(key(0) == key(3));
    EXPECT_FALSE(key(4) == key(5));
    EXPECT_FALSE(key(6) == key(7)); // a line that is only a title's text
}

// A title may hold "』": the text alone still gives the whole title, so a list known by
// its text and the same list with its parser's fields name the same books.
TEST(BookFields, TitleHoldingTheClosingMarkIsOneBook)
{
    const std::string text = E("我的『系统』", "某人");
    EXPECT_EQ(BookFieldsOf(text).title, G("我的『系统』"));

    const BookList list { text };
    EntryFields parsed(std::make_shared<const FieldNames>(FieldNames { "title", "author" }));
    const std::string_view view = list[0];
    // Both values are views into the list's own string, which is how Add can tell where they stand
    // in it. The author in the fields must match what the text gives, since title and author
    // together form the key.
    const std::string_view values[] = { view.substr(view.find(G("我的")), G("我的『系统』").size()),
        view.substr(view.find(G("某人")), G("某人").size()) };
    parsed.Add(view, values);
    const ListBooks fromText(list, {});
    const ListBooks fromFields(list, parsed);
    EXPECT_TRUE(fromText.Key(0) == fromFields.Key(0));
    EXPECT_EQ(fromFields.Fields(0).author, G("某人"));
}

// One row of the table: two lists and what comparing them must give. Leaving both `markers` and
// `dropped` empty means that no comparison is expected, so a case in which a comparison is made
// must fill at least one of them.
struct MoveCase {
    const char* name;
    BookList previous;
    BookList current;
    std::vector<std::string> markers; // MarkerText of each current entry; empty: no comparison
    BookList dropped;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class Movements : public ::testing::TestWithParam<MoveCase> { };

TEST_P(Movements, MarkersAndDropped)
{
    const MoveCase& c = GetParam();
    const auto movement = CompareRankings(c.previous, c.current);
    if (c.markers.empty() && c.dropped.empty()) {
        EXPECT_FALSE(movement.has_value());
        return;
    }
    // An assertion, because the comparison is dereferenced below.
    ASSERT_TRUE(movement.has_value());
    std::vector<std::string> markers;
    for (const auto& m : movement->moves)
        markers.push_back(MarkerText(m));
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(movement->dropped, c.dropped);
}

// A list with just this entry stands for one that could not be had. On either side it makes a
// comparison impossible, instead of turning all books into new or dropped ones.
const std::string kNone(kNoneEntry);

// Markers give the ranks gained or lost. In UpDownAndNew 丙 goes from 3 to 1 (↑2), 丁 is new, 甲 goes
// from 1 to 3 (↓2) and 乙 drops out. Equal books are paired in rank order: in
// DuplicatesMatchInRankOrder 甲 stood at 1 and 3 and now at 1 and 2, so the pairs are 1 to 1 and 3
// to 2. What is left over is new on the current side and dropped on the previous one.
INSTANTIATE_TEST_SUITE_P(Table, Movements,
    ::testing::Values(
        MoveCase { "Unchanged", { E("甲", "a"), E("乙", "b") }, { E("甲", "a"), E("乙", "b") }, { "", "" }, {} },
        MoveCase { "UpDownAndNew", { E("甲", "a"), E("乙", "b"), E("丙", "c") },
            { E("丙", "c"), E("丁", "d"), E("甲", "a") }, { "↑2", "新", "↓2" }, { E("乙", "b") } },
        MoveCase {
            "SameTitleOtherAuthorIsAnotherBook", { E("甲", "a") }, { E("甲", "z") }, { "新" }, { E("甲", "a") } },
        MoveCase { "WithoutAuthorMatchesByTitle", { E("甲"), E("乙") }, { E("乙"), E("甲") }, { "↑1", "↓1" }, {} },
        MoveCase { "OtherTailTextSameBook", { G("『甲』 作者:【a】 点击：【1】") },
            { G("『甲』 作者:【a】 点击：【9】") }, { "" }, {} },
        MoveCase { "DuplicatesMatchInRankOrder", { E("甲", "a"), E("乙", "b"), E("甲", "a") },
            { E("甲", "a"), E("甲", "a"), E("乙", "b") }, { "", "↑1", "↓1" }, {} },
        MoveCase { "ExtraDuplicateIsNew", { E("甲", "a") }, { E("乙", "b"), E("甲", "a"), E("甲", "a") },
            { "新", "↓1", "新" }, {} },
        MoveCase { "LostDuplicateDropsTheLaterOne", { E("甲", "a"), E("乙", "b"), E("甲", "a") },
            { E("甲", "a"), E("乙", "b") }, { "", "" }, { E("甲", "a") } },
        MoveCase { "EverythingDropped", { E("甲", "a"), E("乙", "b") }, { E("丙", "c") }, { "新" },
            { E("甲", "a"), E("乙", "b") } },
        MoveCase { "NoneBefore", { kNone }, { E("甲", "a") }, {}, {} },
        MoveCase { "NoneAfter", { E("甲", "a") }, { kNone }, {}, {} },
        MoveCase { "EmptyBefore", {}, { E("甲", "a") }, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Movement, SummaryCountsEveryKind)
{
    // 丙 rises from 3 to 1, 戊 is new, 甲 falls from 1 to 3 and 乙 from 2 to 4, and 丁 is gone. The
    // summary counts books, not ranks: two fell, though by four ranks together.
    const auto movement
        = CompareRankings({ E("甲"), E("乙"), E("丙"), E("丁") }, { E("丙"), E("戊"), E("甲"), E("乙") });
    ASSERT_TRUE(movement.has_value());
    EXPECT_EQ(SummaryText(*movement), "新上榜 1 · 上升 1 · 下降 2 · 跌出 1");
}

} // namespace
} // namespace shuhai
