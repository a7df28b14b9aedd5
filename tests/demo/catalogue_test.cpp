// The sample catalogue: the same books for the same list and fetch, other books for
// other lists, and a ranking that moves with the fetches.
#include "demo/catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "scan/encoding.h"

namespace shuhai::demo {
namespace {

// A fixed day stands in for today, so the results do not depend on when the tests run.
constexpr std::chrono::sys_days kDay { std::chrono::year { 2026 } / std::chrono::December / 19 };

std::vector<std::string> Titles(const std::vector<SampleBook>& books)
{
    std::vector<std::string> titles;
    for (const SampleBook& b : books)
        titles.push_back(b.title);
    return titles;
}

TEST(Catalogue, SameListAndTickGiveTheSameBooksOtherListsOthers)
{
    const auto first = ListBooks("sjwx 0", 5, kDay);
    EXPECT_EQ(Titles(first), Titles(ListBooks("sjwx 0", 5, kDay)));
    EXPECT_EQ(first.size(), static_cast<size_t>(kShownBooks));
    EXPECT_NE(Titles(first), Titles(ListBooks("sjwx 1", 5, kDay)));
    EXPECT_NE(Titles(first), Titles(ListBooks("xs520 0", 5, kDay)));
    const auto titles = Titles(first);
    // The tests below recognise a book by its title from one fetch to the next, which works only
    // if no title occurs twice in a list.
    EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()).size(), titles.size()) << "titles repeat";
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].rank, static_cast<int>(i + 1));
}

TEST(Catalogue, RankingMovesBooksEnterAndLeaveCountsGrow)
{
    int ticksWithMoves = 0;
    std::set<std::string> everShown;
    // Each pass compares a fetch with the one after it, so 60 passes cover the fetches 0 to 60.
    for (int64_t tick = 0; tick < 60; ++tick) {
        const auto now = ListBooks("qidian 3", tick, kDay);
        const auto next = ListBooks("qidian 3", tick + 1, kDay);
        int moved = 0;
        int entered = 0;
        for (const SampleBook& later : next) {
            const auto earlier = std::find_if(
                now.begin(), now.end(), [&later](const SampleBook& b) { return b.title == later.title; });
            // A title missing from the earlier fetch is a new entry. It has no old rank or clicks
            // to compare, so the checks below are skipped for it.
            if (earlier == now.end()) {
                ++entered;
                continue;
            }
            moved += earlier->rank != later.rank;
            EXPECT_LE(std::abs(earlier->rank - later.rank), 5) << "fetch " << tick << " moves a book too far";
            // The counts are text and have to be compared as numbers, since "1000" sorts before
            // "999". The dates below are year-month-day with leading zeros, so there text order is
            // date order.
            EXPECT_GE(std::stoll(later.clicks), std::stoll(earlier->clicks)) << later.title;
            EXPECT_GE(later.date, earlier->date);
        }
        EXPECT_LE(entered, 3) << "fetch " << tick << " replaces too many books";
        // The sum is compared with 0 before it is added, so a fetch counts once however many books
        // moved or entered.
        ticksWithMoves += moved + entered > 0;
        for (const SampleBook& b : now)
            everShown.insert(b.title);
    }
    EXPECT_GT(ticksWithMoves, 30) << "the ranking hardly moves";
    // One list shows kShownBooks titles, so a larger total over all fetches means that some books
    // were replaced.
    EXPECT_GT(everShown.size(), static_cast<size_t>(kShownBooks)) << "no book enters or drops out";
}

TEST(Catalogue, DatesLieInTheDaysUpToToday)
{
    using namespace std::chrono;
    // Three days before this one is 2026-12-30, so the allowed days cross both a month and a year;
    // a catalogue that merely lowered the day number would fail.
    const sys_days newYear { year { 2027 } / January / 2 };
    for (const sys_days today : { kDay, newYear }) {
        std::set<std::string> days;
        // Today and the three days before it are allowed, four dates in all.
        for (int back = 0; back <= 3; ++back) {
            const year_month_day d { today - std::chrono::days { back } };
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
            days.insert(text);
        }
        for (const SampleBook& b : ListBooks("xs8 2", 3, today)) {
            EXPECT_EQ(days.count(b.date), 1u) << b.date;
            EXPECT_EQ(b.time.rfind(b.date + ' ', 0), 0u) << b.time;
        }
    }
}

// Every value is GBK text that survives the trip to UTF-8 and back, and holds none of
// the bytes page markers are made of, not even as the second byte of a character.
TEST(Catalogue, ValuesAreGbkWithoutMarkerBytes)
{
    const char* names[] = { "title", "author", "category", "chapter", "date", "time", "status", "words", "clicks",
        "votes", "series", "roles", "summary", "lead" };
    for (const char* list : { "a 0", "b 1", "c 2", "d 3" })
        for (int64_t tick : { 0, 7, 400 })
            for (const SampleBook& b : ListBooks(list, tick, kDay))
                for (const char* name : names) {
                    const std::string value = b.Field(name);
                    ASSERT_FALSE(value.empty()) << name;
                    // Bytes that are not valid GBK would not come back the same from the
                    // conversion, so equality shows that the value is well formed.
                    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(value)), value) << name;
                    // The search goes byte by byte, so it also sees second bytes. In GBK these
                    // start at 0x40, which lets a character end in the byte of [ or ], 0x5B and
                    // 0x5D.
                    EXPECT_EQ(value.find_first_of("<>[]'\"&,;()/\r\n"), std::string::npos)
                        << name << ": " << GbkToUtf8(value);
                }
}

} // namespace
} // namespace shuhai::demo
