// A list over several pages, against a loopback server: pages in order, the end of the
// list, a failed later page, a book seen twice, and the page's number in a POST body.
#include <atomic>
#include <map>

#include <gtest/gtest.h>

#include "sites/list_pages.h"
#include "sites/site_file.h"
#include "support/gbk.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using testing::G;

// Both lists share one page layout. List 0 takes up to five pages by GET; list 1 counts from 0 and
// stops after two, so it posts p=0 and p=1. With first_row_missing set to "empty", a page without
// rows is an empty result and not a failure, which is how a list can end before max_pages.
constexpr std::string_view kPagedSite = R"([site]
key = "paged"
caption = "分页网"
host = "HostPaged"
default_host = "novel.example"
min_interval_ms = 0

[[list]]
name = "总榜"
path = "/top/{page}.html"
max_pages = 5

[[list]]
name = "接口"
path = "/api"
method = "POST"
body = "p={page}"
first_page = 0
max_pages = 2

[page]
anchor = '<ol>'
region_end = '</ol>'
row = '<li>'
first_row_missing = "empty"
steps = [
    { take = "title", from = '<b>', to = '</b>' },
    { take = "author", from = '<i>', to = '</i>' },
]
entry = "『{title}』   作者:【{author}】"
)";

// A page of books "title/author", in GBK.
std::string Page(std::initializer_list<const char*> books)
{
    std::string page = "<ol>";
    // Splits at the first slash: "天书/某人" gives title 天书 and author 某人. Without a slash, find
    // returns npos and npos + 1 wraps to 0, so title and author would both be the whole string.
    for (const std::string book : books)
        page += "<li><b>" + book.substr(0, book.find('/')) + "</b><i>" + book.substr(book.find('/') + 1) + "</i></li>";
    return G(page + "</ol>");
}

// Takes the same "title/author" strings as Page and writes them in the form of the site's entry
// template, so the two must change together.
BookList Entries(std::initializer_list<const char*> books)
{
    BookList entries;
    for (const std::string book : books)
        entries.push_back(
            G("『" + book.substr(0, book.find('/')) + "』   作者:【" + book.substr(book.find('/') + 1) + "】"));
    return entries;
}

// Each test fills pages before it calls Fetch, and the handlers then answer from that map. The
// server is declared after pages and fetched, so it is destroyed before the members its handler
// reaches through this.
class PagedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SiteFileResult file = LoadSiteFile(kPagedSite, "paged.toml");
        ASSERT_TRUE(file.site) << file.errors.front();
        site = *file.site;
        server.http.Get(R"(/top/(\d+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
            const int number = std::stoi(req.matches[1]);
            // Counted before the lookup, so a request answered with 404 counts as well.
            ++fetched;
            const auto it = pages.find(number);
            if (it == pages.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "text/html");
        });
        server.http.Post("/api", [](const httplib::Request& req, httplib::Response& res) {
            // A body other than p=0 or p=1 gets an empty answer, so a wrong page number shows up
            // as missing books. These requests are not added to fetched.
            res.set_content(req.body == "p=0" ? Page({ "零/甲" })
                    : req.body == "p=1"       ? Page({ "一/乙" })
                                              : "",
                "text/html");
        });
        server.Start();
        // Points the site's host name at the loopback server; the table starts out with
        // novel.example.
        hosts.Override("HostPaged=" + server.host(), "hosts.ini");
    }

    ListResult Fetch(int index)
    {
        HttpClient client;
        FetchEnv env { hosts, "/nonexistent/", client, client };
        return FetchBookList(site, index, env);
    }

    Site site;
    std::map<int, std::pair<int, std::string>> pages; // number: status and body
    // Atomic because the handler increments it on the server's side while the test reads it.
    std::atomic<int> fetched { 0 };
    testing::LoopbackHttpServer server;
    HostTable hosts { HostSettings { { "HostPaged", "novel.example" } } };
};

// Page 2 repeats 地书/无名, which is dropped there, but 地书/别人 stays because its author differs. Three
// pages and the 404 for page 4 make four fetches, one short of max_pages, and that 404 is the end
// of the list and not a failure.
TEST_F(PagedList, PagesComeInOrderUntilA404AndABookSeenTwiceStaysAtItsFirstPlace)
{
    pages[1] = { 200, Page({ "天书/某人", "地书/无名" }) };
    pages[2] = { 200, Page({ "人书/甲", "地书/无名", "地书/别人" }) }; // the ranking moved while it was read
    pages[3] = { 200, Page({ "鬼书/乙" }) };
    const ListResult result = Fetch(0);
    EXPECT_EQ(result.entries, Entries({ "天书/某人", "地书/无名", "人书/甲", "地书/别人", "鬼书/乙" }))
        << result.fetchError;
    EXPECT_FALSE(result.failure.failed()) << EnglishText(result.failure);
    EXPECT_EQ(fetched, 4);
}

// Page 3 has a book but must not be asked for: the count of 2 shows that the empty page 2 stopped
// the fetching.
TEST_F(PagedList, APageWithoutRowsEndsTheList)
{
    pages[1] = { 200, Page({ "天书/某人" }) };
    pages[2] = { 200, "<ol></ol>" };
    pages[3] = { 200, Page({ "鬼书/乙" }) };
    const ListResult result = Fetch(0);
    EXPECT_EQ(result.entries, Entries({ "天书/某人" }));
    EXPECT_EQ(fetched, 2);
}

// Unlike a 404, a 500 on a later page is no end of the list. The books of pages 1 and 2 are thrown
// away, leaving the single kNoneEntry.
TEST_F(PagedList, ALaterPageThatFailsFailsTheWholeList)
{
    pages[1] = { 200, Page({ "天书/某人" }) };
    pages[2] = { 200, Page({ "地书/无名" }) };
    pages[3] = { 500, "broken" };
    const ListResult result = Fetch(0);
    EXPECT_EQ(result.entries, BookList { std::string(kNoneEntry) });
    EXPECT_EQ(result.failure.kind, FailureKind::HttpStatus);
    // A find result of 0 means that the message begins with this text.
    EXPECT_EQ(result.fetchError.find(server.host() + ": page 3 of 5: "), 0u) << result.fetchError;
    EXPECT_EQ(EnglishText(result.failure), result.fetchError);
}

TEST_F(PagedList, AFirstPageThatFailsIsTheListsFailureAsForOnePage)
{
    const ListResult result = Fetch(0);
    EXPECT_EQ(result.entries, BookList { std::string(kNoneEntry) });
    EXPECT_EQ(result.failure.value, 404);
    EXPECT_EQ(result.failure.page, 0);
    EXPECT_EQ(fetched, 1);
}

TEST_F(PagedList, APostBodyCarriesThePagesNumberFromItsFirst)
{
    const ListResult result = Fetch(1);
    EXPECT_EQ(result.entries, Entries({ "零/甲", "一/乙" })) << result.fetchError;
}

TEST(BookKeys, AreTheTitleAndAuthorFieldsOrTheWholeTextWithoutATitle)
{
    // No fields given: those the texts show.
    const std::vector<std::string> shown
        = BookKeysOf({ G("【玄幻】『天书』   作者:【某人】 最新章节：【第一章】"), G("『天书』 作者:【某人】"),
                         G("『天书』 作者:【别人】"), G("『地书』"), G("无题一"), G("无题二"), G("无题一") },
            {});
    // Entries 0 and 1 differ in category and chapter, yet title and author agree, so their keys
    // are equal; entry 2 has another author.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_NE(shown[3], shown[0]);
    EXPECT_NE(shown[4], shown[5]) << "entries without a title are not one book";
    EXPECT_EQ(shown[4], shown[6]);

    // A page's own fields name the book, whatever its text shows.
    const BookList texts = { G("1. 天书 / 某人"), G("2. 天书 / 某人"), G("3. 天书 / 别人") };
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "author" }));
    for (const std::string& text : texts) {
        const std::string_view t = text;
        // Offsets are GBK bytes, two to a Chinese character: "1. " takes 3, 天书 the next 4, " / "
        // another 3, and the author runs from byte 10 to the end.
        const std::string_view values[] = { t.substr(3, 4), t.substr(10) };
        fields.Add(t, values);
    }
    const std::vector<std::string> named = BookKeysOf(texts, fields);
    // The two texts differ in their leading number, so equal keys can only come from the given
    // fields.
    EXPECT_EQ(named[0], named[1]);
    EXPECT_NE(named[1], named[2]);
}

} // namespace
} // namespace shuhai

namespace shuhai {
namespace {

constexpr std::string_view kRankedSite = R"([site]
key = "ranked"
caption = "排名网"
host = "HostRanked"
default_host = "novel.example"

[[list]]
name = "总榜"
path = "/top.html"

[page]
anchor = '<ol>'
region_end = '</ol>'
row = '<li>'
steps = [
    { take = "rank", from = '<s>', to = '</s>' },
    { take = "title", from = '<b>', to = '</b>' },
]
entry = "{rank}『{title}』"
)";

// Ranks compare as numbers, so 10 comes after 2, and the blanks around " 10 " do no harm and stay
// in the entry. Equal ranks keep page order, and a single rank that is no number, such as "top",
// leaves the whole list as the page had it.
TEST(RankField, OrdersTheEntriesWhenEveryRankIsANumber)
{
    const SiteFileResult file = LoadSiteFile(kRankedSite, "ranked.toml");
    ASSERT_TRUE(file.site) << file.errors.front();
    struct Case {
        const char* what;
        std::string page;
        BookList entries;
    };
    const Case cases[] = {
        { "numbers", "<ol><li><s>2</s><b>B</b><li><s> 10 </s><b>J</b><li><s>1</s><b>A</b></ol>",
            { G("1『A』"), G("2『B』"), G(" 10 『J』") } },
        { "ties keep their order", "<ol><li><s>2</s><b>B</b><li><s>1</s><b>X</b><li><s>1</s><b>Y</b></ol>",
            { G("1『X』"), G("1『Y』"), G("2『B』") } },
        { "one rank not a number", "<ol><li><s>2</s><b>B</b><li><s>top</s><b>A</b></ol>",
            { G("2『B』"), G("top『A』") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fetch result is filled in by hand, so no server is needed. ListFromPage gives page
        // order; the sorting is the separate OrderByRank call.
        FetchResult page;
        page.status = FetchStatus::Ok;
        page.body = c.page;
        ListResult list = ListFromPage(*file.site, 0, page, "novel.example");
        OrderByRank(list);
        EXPECT_EQ(list.entries, c.entries);
        ASSERT_TRUE(list.fields.Cover(list.entries));
        // The fields must move with their entries: the title field of the new first entry has to
        // match its text. The expected title is the one letter after 『, which is two bytes in GBK.
        EXPECT_EQ(list.fields.Get(0, list.entries[0], list.fields.IndexOf("title")),
            std::string_view(c.entries[0]).substr(c.entries[0].find("\xA1\xBA") + 2, 1));
    }
}

} // namespace
} // namespace shuhai
