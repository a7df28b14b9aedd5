// The events of followed books from one good snapshot of a list to the next.
#include "follow/events.h"

#include <gtest/gtest.h>

#include "history/book.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

// Every book gets the same author, so two entries differ by title alone.
std::string Book(const std::string& title)
{
    return G("『" + title + "』   作者:【某人】");
}

// A list of the titles in rank order; "." stands for filler books, each of its own.
BookList List(std::initializer_list<const char*> titles)
{
    BookList list;
    // Filler numbers start at 1 in each call, so the first filler of two lists is the same book.
    // They match none of the follows, so they take up ranks without causing events.
    int filler = 0;
    for (const char* title : titles)
        list.push_back(std::string_view(title) == "." ? Book("路人" + std::to_string(++filler)) : Book(title));
    return list;
}

// The title takes the place of the filler at rank `at`, counted from 1, and the other fillers keep
// their numbers: Filler(12, "书", 9) holds fillers 1 to 8, the book, then 10 to 12.
BookList Filler(int n, const char* title, int at)
{
    BookList list;
    for (int i = 1; i <= n; ++i)
        list.push_back(i == at ? Book(title) : Book("路人" + std::to_string(i)));
    return list;
}

// "rose 1<3 书" for each event.
std::vector<std::string> Described(const std::vector<BookEvent>& events)
{
    std::vector<std::string> lines;
    for (const BookEvent& e : events) {
        // A missing rank is written "-": an entered book has no earlier rank, a dropped one no
        // present rank.
        lines.push_back(std::string(EventKindName(e.kind)) + " " + (e.rank ? std::to_string(*e.rank) : "-") + "<"
            + (e.previousRank ? std::to_string(*e.previousRank) : "-") + " " + GbkToUtf8(BookFieldsOf(e.entry).title));
    }
    return lines;
}

TEST(DetectEvents, Table)
{
    // Two books by title, a keyword found anywhere in a title, and a pattern between slashes. The
    // pattern takes exactly one character after 龙, so 龙王 matches and 龙王传说 does not.
    const std::vector<Follow> follows = { BookFollow("书", std::nullopt), BookFollow("卷", std::nullopt),
        KeywordFollow("剑"), KeywordFollow("/^龙.$/") };
    const FollowMatcher matcher(follows);
    struct Case {
        const char* name;
        BookList previous;
        BookList current;
        int riseAtLeast;
        std::vector<std::string> events;
    };
    // RiseAtLeast counts places: from 3 to 1 is a rise of 2, enough for 1 but not for 3, while
    // from 4 to 1 is just enough for 3. Crossing into the top 10 is reported whatever that limit,
    // even for the single place from 11 to 10. Events come in the order of the new list, with
    // drops last. A book listed at 1 and 3 and then only at 1 keeps its first place and drops from
    // 3.
    const Case cases[] = {
        { "enter", List({ ".", "." }), List({ ".", ".", "书" }), 1, { "entered 3<- 书" } },
        { "rise", List({ ".", ".", "书" }), List({ "书", ".", "." }), 1, { "rose 1<3 书" } },
        { "rise below RiseAtLeast", List({ ".", ".", "书" }), List({ "书", ".", "." }), 3, {} },
        { "rise of RiseAtLeast", List({ ".", ".", ".", "书" }), List({ "书", ".", ".", "." }), 3, { "rose 1<4 书" } },
        { "fall is no news", List({ "书", "." }), List({ ".", "书" }), 1, {} },
        { "same place", List({ "书", "." }), List({ "书", "." }), 1, {} },
        { "drop-off", List({ ".", "书" }), List({ ".", "." }), 1, { "dropped -<2 书" } },
        { "top 10 from below, before rose", Filler(12, "书", 12), Filler(12, "书", 9), 1, { "top10 9<12 书" } },
        { "top 10 whatever RiseAtLeast", Filler(12, "书", 11), Filler(12, "书", 10), 5, { "top10 10<11 书" } },
        { "rise within the top 10", Filler(12, "书", 8), Filler(12, "书", 3), 1, { "rose 3<8 书" } },
        { "keyword", List({ "." }), List({ ".", "我的剑来了" }), 1, { "entered 2<- 我的剑来了" } },
        { "pattern", List({ "." }), List({ "龙王", "龙王传说" }), 1, { "entered 1<- 龙王" } },
        { "books not followed", List({ "." }), List({ "别的", "." }), 1, {} },
        { "each book once, drops after", List({ "卷", ".", "书" }), List({ "书", ".", "剑" }), 1,
            { "rose 1<3 书", "entered 3<- 剑", "dropped -<1 卷" } },
        { "a book listed twice, occurrence by occurrence", List({ "书", ".", "书" }), List({ "书", "." }), 1,
            { "dropped -<3 书" } },
        { "repeated refresh of the same snapshot", List({ "书", "卷" }), List({ "书", "卷" }), 1, {} },
        { "failed refresh", List({ "书" }), BookList { std::string(kNoneEntry) }, 1, {} },
        { "no earlier good snapshot", BookList {}, List({ "书" }), 1, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Described(DetectEvents(matcher, c.previous, c.current, c.riseAtLeast)), c.events) << c.name;
}

TEST(DetectEvents, NothingWithoutFollows)
{
    // Without follows, even a book new to the list gives no event.
    EXPECT_TRUE(DetectEvents(FollowMatcher({}), List({ "." }), List({ "书" }), 1).empty());
}

TEST(EventText, NamesBookListAndRanks)
{
    const BookFields book { G("斗破苍穹"), G("某人") };
    // The text works out the rise from the two ranks: from 8 to 5 is 3 places.
    const BookEvent rose { EventKind::Rose, 5, 8, Book("斗破苍穹"), book };
    EXPECT_EQ(EventText(rose, "小说520", "总榜"), "『斗破苍穹』上升 3 名：小说520 · 总榜 第 5 名（原第 8 名）");
    // Only the former rank exists here, so the text names no present one.
    const BookEvent dropped { EventKind::Dropped, std::nullopt, 7, Book("斗破苍穹"), book };
    EXPECT_EQ(EventText(dropped, "小说520", "总榜"), "『斗破苍穹』跌出：小说520 · 总榜（原第 7 名）");
    const BookEvent entered { EventKind::Entered, 3, std::nullopt, Book("斗破苍穹"), book };
    EXPECT_EQ(EventText(entered, "小说520", "总榜"), "『斗破苍穹』新上榜：小说520 · 总榜 第 3 名");
}

} // namespace
} // namespace shuhai
