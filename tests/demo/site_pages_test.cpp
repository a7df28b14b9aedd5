// Sample pages read back by the sites' own parsers: every list of every built-in site
// gives exactly the sample books, and a site file's steps alone are enough for a page.
#include "demo/site_pages.h"
#include "support/built_in_sites.h"

#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "sites/steps.h"

namespace shuhai::demo {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

constexpr std::chrono::sys_days kDay { std::chrono::year { 2026 } / std::chrono::December / 19 };

// The title between 『 and 』 of an entry; empty when the entry has none.
std::string TitleOf(const std::string& entry)
{
    const std::string open = Utf8ToGbk("『");
    const std::string close = Utf8ToGbk("』");
    const size_t from = entry.find(open);
    const size_t to = from == std::string::npos ? from : entry.find(close, from + open.size());
    return to == std::string::npos ? std::string() : entry.substr(from + open.size(), to - from - open.size());
}

// The entries without the section header lines (no title) of the two-section form.
std::vector<std::string> Titles(const BookList& entries)
{
    std::vector<std::string> titles;
    for (const std::string& entry : entries)
        if (const std::string title = TitleOf(entry); !title.empty())
            titles.push_back(title);
    return titles;
}

TEST(SitePages, EveryListOfEverySiteParsesToItsSampleBooks)
{
    int lists = 0;
    for (const Site& site : BuiltIns().sites) {
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i, ++lists) {
            const int64_t tick = 3 + i;
            const std::string body = SampleBody(site, i, tick, kDay);
            ASSERT_FALSE(body.empty()) << site.key << ' ' << i;
            const BookList entries = ParseBody(site, i, body);
            std::vector<std::string> expected;
            for (const SampleBook& book : ListBooks(ListKey(site, i), tick, kDay))
                expected.push_back(book.title);
            ASSERT_EQ(Titles(entries), expected) << site.key << ' ' << i;
            for (const std::string& entry : entries) {
                if (TitleOf(entry).empty()) {
                    EXPECT_EQ(site.key, "xsyd") << "an entry without a title: " << GbkToUtf8(entry);
                }
            }
        }
    }
    EXPECT_GT(lists, 0);
}

TEST(SitePages, UnknownFormHasNoSample)
{
    EXPECT_EQ(FormPage("no-such-form", ListBooks("x 0", 0, kDay)), "");
}

// A page that only a site file describes: a start beyond 100, a skip that lands past
// its marker, an advance, a cell of two forms, a field the catalogue does not know.
TEST(SitePages, StepsOfANewSiteMakeAPageItsParserReads)
{
    const std::vector<std::string> fields = { "title", "author", "rank", "date" };
    const auto step = [](StepKind kind, std::string from, std::string to, int field, Offset plus) {
        Step s;
        s.kind = kind;
        s.from = std::move(from);
        s.to = std::move(to);
        s.field = field;
        s.plus = plus;
        return s;
    };
    Step twoForms = step(StepKind::Take, "<a>", "</a>", 1, 0);
    twoForms.before = "</td>";
    twoForms.elseFrom = "<i>";
    twoForms.elseTo = "</i>";
    const std::vector<Step> steps = {
        step(StepKind::Skip, "<td", "", -1, 6),
        step(StepKind::Take, "<b>", "</b>", 0, 0),
        twoForms,
        step(StepKind::Advance, "", "", -1, 4),
        step(StepKind::Take, "#", "#", 2, 0),
        step(StepKind::Take, "(", ")", 3, 0),
    };
    std::vector<EntryPiece> entry = { { .literal = Utf8ToGbk("『") }, { "", 0 }, { .literal = Utf8ToGbk("』") },
        { "", 1 }, { .literal = "|" }, { "", 2 }, { .literal = "|" }, { "", 3 } };
    const StepParser parser(
        FrameLayout { .start = 400, .row = "<tr>" }, "<tbody>", "</tbody>", "<tr>", steps, entry, fields);
    const auto books = ListBooks("new 0", 9, kDay);
    const std::string page = StepsPage(PageStepsOf(parser), books);
    EXPECT_GT(page.find("<tbody>"), size_t { 400 });
    const BookList entries = CollectEntries([&](EntrySink& out) { parser.Parse(page, out); });
    ASSERT_EQ(entries.size(), books.size());
    for (size_t i = 0; i < books.size(); ++i)
        EXPECT_EQ(entries[i],
            Utf8ToGbk("『") + books[i].title + Utf8ToGbk("』") + books[i].author + "|" + std::to_string(i + 1) + "|"
                + books[i].date);
}

} // namespace
} // namespace shuhai::demo
