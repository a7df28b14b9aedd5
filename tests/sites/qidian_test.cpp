// 起点中文网: the argument steps of the script form, both span forms, the mode and
// address of each list, the 100-byte start, and the page-file route end to end.
#include <gtest/gtest.h>

#include "scan/files.h"
#include "scan/page_file.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/malformed_pages.h"
#include "support/site_test.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;

// One entry that says there is nothing, which is not the same as an empty BookList; the tests
// below tell the two apart.
const BookList kNone = { std::string(kNoneEntry) };

const Site& Qidian()
{
    return BuiltInSite("qidian");
}

// Calls the site's parse directly, without the text step of ParseBody: offsets count the bytes
// given here, and a lone \n stays a \n.
BookList Parse(const std::string& page, int index = 0)
{
    return Qidian().parse(page, index);
}

// Spaces that keep the rows out of the first 100 bytes.
const std::string kPad(100, ' ');

// Argument 1 is an unquoted number. The values under test stand at 2 (title), 4 (author), 7
// (chapter), 11 (category) and 12 (time); the rest is filler.
std::string ScriptRow(const std::string& title, const std::string& author, const std::string& chapter,
    const std::string& category, const std::string& time)
{
    return "list.push(new Book(4711,'" + title + "','4711','" + author + "','3','VIP','" + chapter
        + "','9000','12','x','" + category + "','" + time + "','0'));\n";
}

// The time cell comes before the author link, as lists 23 and 24 expect. Title and chapter appear
// twice, as attribute and as link text, with the same value.
std::string SpanRowTimeFirst(const std::string& title, const std::string& author, const std::string& chapter,
    const std::string& category, const std::string& time)
{
    return "<tr><td><span class='normalFont'>[" + category + "]</span></td><td><a href='/Book/1.aspx' title='" + title
        + "' target='_blank'>" + title + "</a></td><td><a href='/BookReader/1.aspx' title='" + chapter
        + "' target='_blank'>" + chapter + "</a></td><td class='time'>" + time
        + "</td><td><a href='/Author/1.aspx' target='_blank'>" + author + "</a></td></tr>\n";
}

// Differs from SpanRowTimeFirst just in the order of the last two cells, which is what lists 6 and
// 7 expect.
std::string SpanRowAuthorFirst(const std::string& title, const std::string& author, const std::string& chapter,
    const std::string& category, const std::string& time)
{
    return "<tr><td><span class='normalFont'>[" + category + "]</span></td><td><a href='/Book/1.aspx' title='" + title
        + "' target='_blank'>" + title + "</a></td><td><a href='/BookReader/1.aspx' title='" + chapter
        + "' target='_blank'>" + chapter + "</a></td><td><a href='/Author/1.aspx' target='_blank'>" + author
        + "</a></td><td class='time'>" + time + "</td></tr>\n";
}

TEST(QidianScript, TakesArguments2_4_7_11And12)
{
    // Each quoted value names its own position, so a step that stops one argument early or late
    // shows in the entry.
    const std::string page = kPad + "new Book(1,'A2','A3','A4','A5','A6','A7','A8','A9','A10','A11','A12','A13');\n";
    EXPECT_EQ(Parse(page), (BookList { G("【A11】 『A2』   作者:【A4】 最新章节：【A7】 更新时间：【A12】") }));
}

// Rows that are not a plain run of quoted arguments give what the argument steps give,
// and the next row is found from where the steps leave the cursor.
TEST(QidianScript, IrregularRowsTakeTheSteps)
{
    const std::string next = "new Book(2,'T2','x','A2','x','x','C2','x','x','x','K2','D2','x');\n";
    const std::string nextEntry = G("【K2】 『T2』   作者:【A2】 最新章节：【C2】 更新时间：【D2】");
    const std::string plain = G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【D】");
    // After ", 'A'" the marker ,' does not match, so A is passed over and the later fields slip by
    // one: the author becomes the x after it, the category D and the time the final x. In the row
    // cut after argument 11, the search for the time runs on into the next row and takes T2; the
    // cursor is then past that row's "new Book", so no second entry follows.
    const struct {
        const char* what;
        std::string row;
        BookList want;
    } cases[] = {
        { "space after a comma", "new Book(1,'T','x', 'A','x','x','C','x','x','x','K','D','x');\n",
            { G("【D】 『T』   作者:【x】 最新章节：【x】 更新时间：【x】"), nextEntry } },
        { "two commas", "new Book(1,'T','x','A','x',,'x','C','x','x','x','K','D','x');\n", { plain, nextEntry } },
        { "unquoted argument", "new Book(1,'T','x','A',5,'x','C','x','x','x','K','D','x');\n", { plain, nextEntry } },
        { "last argument unquoted", "new Book(1,'T','x','A','x','x','C','x','x','x','K','D',0);\n",
            { plain, nextEntry } },
        { "empty arguments", "new Book(1,'','x','','x','x','','x','x','x','','','x');\n",
            { G("【】 『』   作者:【】 最新章节：【】 更新时间：【】"), nextEntry } },
        { "row cut after argument 11", "new Book(1,'T','x','A','x','x','C','x','x','x','K'\n",
            { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【T2】") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(kPad + c.row + next), c.want) << c.what;
}

TEST(QidianPage, RowMarkersInTheFirst100BytesAreNotRows)
{
    const std::string script = "new Book(1,'T','x','A','x','x','C','x','x','x','K','D','x')";
    const std::string span = "<span class='normalFont'>[K]</span><a title='T' target='_blank'>T</a>"
                             "<a title='C' target='_blank'>C</a><td class='time'>D</td>"
                             "<a href='/a' target='_blank'>A</a>";
    const BookList one = { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【D】") };
    // Offsets count from 0: a marker at 99 is skipped and one at 100 is read. Lists 23 and 24 read
    // the span row, whose time stands before its author. The skipped cases want an empty list, not
    // the none entry.
    const struct {
        const char* what;
        std::string page;
        int index;
        BookList want;
    } cases[] = {
        { "script row at offset 99", std::string(99, ' ') + script, 0, {} },
        { "script row at offset 100", std::string(100, ' ') + script, 0, one },
        { "span row at offset 99", std::string(99, ' ') + span, 24, {} },
        { "span row at offset 100", std::string(100, ' ') + span, 24, one },
        // Only the row after offset 100 is read, once.
        { "script row in the head and in the body", script + kPad + script, 0, one },
        { "span row in the head and in the body", span + kPad + span, 23, one },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.page, c.index), c.want) << c.what;
}

TEST(QidianScript, MissingArgumentMarkerRestartsAtTheTopAndTheLoopEnds)
{
    // After the title no ",'" follows: the cursor becomes -1 + 1 = 0, so the other
    // fields come from the quoted words at the top of the page. The next row search
    // then finds the same row again, which ends the loop.
    std::string head = "<html>,'h1','h2','h3','h4','h5','h6','h7','h8','h9','h10'";
    // Padded to exactly 100 bytes, so "new Book" starts at the first offset where a row counts.
    head.resize(100, ' ');
    const std::string page = head + "new Book(1,'T')";
    // The failed search for argument 3 puts the cursor at 0. Argument 4 is then h1, argument 7
    // three further on is h4, argument 11 is h8 and argument 12 is h9.
    EXPECT_EQ(Parse(page), (BookList { G("【h8】 『T』   作者:【h1】 最新章节：【h4】 更新时间：【h9】") }));
}

TEST(QidianSpans, AuthorFirstReadsPastAMissingTimeCell)
{
    // Read in the author-first mode, a time-first row has no "'>" after its author:
    // the update time is cut from offset 1 (the length of "'>" minus one) up to the
    // page's next "<", and the next row search goes back to this row and stops.
    const std::string page = "<html>\n<body>" + kPad + SpanRowTimeFirst("T", "A", "C", "K", "D") + "</table>";
    // Offset 1 lies just after the page's first "<", so the cut runs from "html>" through the line
    // break to the "<" of <body>. List 24 reads the same page in the matching order and gets D.
    EXPECT_EQ(Parse(page, 6), (BookList { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【html>\n】") }));
    EXPECT_EQ(Parse(page, 24), (BookList { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【D】") }));
}

TEST(QidianPage, SpanAndScriptRowsWithTheSameValuesGiveTheSameEntry)
{
    const std::string title = G("斗破乾坤"), author = G("天蚕土豆"), chapter = G("第一千章 大结局"),
                      category = G("东方玄幻"), time = "2008-08-12 10:20";
    // The span cells hold the category as [东方玄幻]; the square brackets belong to the markup and
    // must not reach the entry.
    const std::string want = G("【东方玄幻】 『斗破乾坤』   作者:【天蚕土豆】 最新章节：【第一千章 大结局】 "
                               "更新时间：【2008-08-12 10:20】");
    const BookList script = Parse(kPad + ScriptRow(title, author, chapter, category, time), 0);
    const BookList authorFirst = Parse(kPad + SpanRowAuthorFirst(title, author, chapter, category, time), 7);
    const BookList timeFirst = Parse(kPad + SpanRowTimeFirst(title, author, chapter, category, time), 23);
    EXPECT_EQ(script, BookList { want });
    EXPECT_EQ(authorFirst, script);
    EXPECT_EQ(timeFirst, script);
}

TEST(QidianSite, EachListHasItsParseMode)
{
    const std::string scriptPage = kPad + ScriptRow("T", "A", "C", "K", "D");
    const std::string spanPage = kPad + SpanRowAuthorFirst("T", "A", "C", "K", "D");
    const std::string timeFirstPage = kPad + SpanRowTimeFirst("T", "A", "C", "K", "D");
    const BookList one = { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【D】") };
    // Fatal, because the loop below indexes 32 lists.
    ASSERT_EQ(Qidian().lists.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        const bool authorFirst = i == 6 || i == 7;
        const bool timeFirst = i == 23 || i == 24;
        // A script page has no span marker, so the four span lists find no row and give an empty
        // list.
        EXPECT_EQ(Parse(scriptPage, i), authorFirst || timeFirst ? BookList {} : one) << i;
        // Just equality with the right entry is compared: a list in the other span order may still
        // give an entry from this page, with a wrong value in it.
        EXPECT_EQ(Parse(spanPage, i) == one, authorFirst) << i;
        EXPECT_EQ(Parse(timeFirstPage, i) == one, timeFirst) << i;
    }
}

TEST(QidianSite, AddressesUseBothHostsAndTheWwwHost)
{
    testing::ExpectListAddresses("qidian", "HostQidian=qidian.example\nHostQidianWomen=mm.qidian.example",
        {
            { 0, "书友推荐榜", "http://qidian.example/Book/BookStore.aspx?Type=Cmd&F=W" },
            { 6, "女频周点榜", "http://mm.qidian.example/MMWeb//TopTen.aspx?type=3" },
            { 8, "玄幻奇幻榜", "http://www.qidian.example/Book/BookSortList.aspx?Type=Hit&ChannelId=1&F=W" },
            { 23, "女频PK榜", "http://mm.qidian.example/MMWeb/PKList.aspx" },
            { 24, "女频月票榜", "http://mm.qidian.example/MMWeb//MMBookSortList.aspx?Type=MV" },
            { 31, "全本回顾榜", "http://qidian.example/Book/BookStore.aspx?Type=1" },
        });
}

TEST(QidianPageText, LineBreaksBecomeCrLfAndANulEndsThePage)
{
    const std::string want = G("【K】 『T』   作者:【A】 最新章节：【上\r\n下】 更新时间：【D】");
    for (const char* lineBreak : { "\n", "\r", "\r\n" }) {
        // ParseBody is used here, not Parse, because the line breaks are changed before the site's
        // parse sees the text.
        const std::string body = kPad + ScriptRow("T", "A", G("上") + lineBreak + G("下"), "K", "D");
        EXPECT_EQ(ParseBody(Qidian(), 0, body), BookList { want }) << ::testing::PrintToString(lineBreak);
    }
    const std::string row = ScriptRow("T", "A", "C", "K", "D");
    // A NUL at offset 0 leaves no text at all, which is none rather than an empty list. Further
    // down, a NUL between two rows leaves the first row alone.
    EXPECT_EQ(ParseBody(Qidian(), 0, std::string(1, '\0') + kPad + row), kNone);
    EXPECT_EQ(ParseBody(Qidian(), 0, kPad + row + '\0' + row),
        BookList { G("【K】 『T』   作者:【A】 最新章节：【C】 更新时间：【D】") });
}

TEST(QidianSite, MalformedPagesEnd)
{
    // Every truncation and every one-byte deletion of the saved pages: each parse ends
    // with at most one entry per row marker.
    const struct {
        const char* fixture;
        int index;
        const char* row;
    } pages[] = {
        { "qidian/00-script.html", 0, "new Book" },
        { "qidian/06-spans-author-first.html", 6, "<span class='normalFont'" },
        { "qidian/24-spans-time-first.html", 24, "<span class='normalFont'" },
    };
    // The list index travels with its fixture, so the damaged copies are parsed in the mode the
    // saved page was made for.
    for (const auto& p : pages) {
        const std::string page = testing::ReadFixture(p.fixture);
        testing::ExpectEndsOnDamagedCopies(
            page, p.row, [&p](std::string_view bad) { return Parse(std::string(bad), p.index); });
    }
}

// The page-file route against a server on 127.0.0.1 that plays the site.
class QidianDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads `status` and `body` when a request comes in, so a test sets them
        // before Refresh and can change them between two calls.
        server.http.Get("/Book/BookStore.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            userAgent = req.get_header_value("User-Agent");
            if (status != 200) {
                res.status = status;
                res.set_content("error page", "text/html");
                return;
            }
            res.set_content(body, "text/html; charset=gb2312");
        });
        server.Start();
        // HostQidian alone is redirected; the other hosts keep their defaults. Refresh therefore
        // suits lists on that host under /Book/BookStore.aspx, such as list 0.
        hosts.Override("HostQidian=" + server.host(), "test");
    }

    ListResult Refresh(int index = 0)
    {
        FetchEnv env { hosts, dataRoot.root(), client, downloader };
        return FetchBookList(Qidian(), index, env);
    }

    testing::LoopbackHttpServer server;
    testing::TempDir dataRoot;
    HostTable hosts = BuiltIns().DefaultHosts();
    HttpClient client;
    HttpClient downloader; // no proxy variables may send the test off this machine
    int status = 200;
    std::string body;
    std::string userAgent;
};

TEST_F(QidianDownload, WritesThePageFileAndParsesItsText)
{
    body = kPad + ScriptRow("T", "A", G("上") + "\n" + G("下"), "K", "D");
    const ListResult result = Refresh();
    // The entry has \r\n where the body had \n, while the file checked below still has the \n: the
    // change is made to the text for parsing, not to the file.
    EXPECT_EQ(result.entries, BookList { G("【K】 『T』   作者:【A】 最新章节：【上\r\n下】 更新时间：【D】") });
    EXPECT_TRUE(result.fetchError.empty());
    EXPECT_EQ(userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    // The folder is made on the way; the file keeps the downloaded bytes as they came.
    EXPECT_EQ(PageFilePath(dataRoot.root()), dataRoot.root() + "tmp/tmp.htm");
    EXPECT_EQ(ReadWholeFile(dataRoot.root() + "tmp/tmp.htm"), body);
}

TEST_F(QidianDownload, AFailedDownloadIsNoneAndTheEarlierFileIsNotRead)
{
    body = kPad + ScriptRow("T", "A", "C", "K", "D");
    // Leaves a good page file behind. Without it, the later checks could not show that a failed
    // download ignores and keeps the earlier page.
    ASSERT_EQ(Refresh().entries.size(), 1u);
    for (const int error : { 404, 500 }) {
        status = error;
        const ListResult result = Refresh();
        EXPECT_EQ(result.entries, kNone) << error;
        EXPECT_FALSE(result.fetchError.empty()) << error;
        // The earlier page stays where it was; it is neither replaced nor parsed.
        EXPECT_EQ(ReadWholeFile(PageFilePath(dataRoot.root())), body) << error;
    }
    server.Stop();
    // Back to 200, so that the stopped server is the one remaining reason for the none entry.
    status = 200;
    EXPECT_EQ(Refresh().entries, kNone);
}

TEST_F(QidianDownload, AnEmptyPageIsNone)
{
    // The second body needs its length of 7, as a plain literal would end at the NUL. It arrives
    // as seven bytes, yet its text is empty, so it ends like the first.
    for (const std::string& empty : { std::string(), std::string("\0<html>", 7) }) {
        body = empty;
        EXPECT_EQ(Refresh().entries, kNone);
    }
}

TEST_F(QidianDownload, APageWithoutRowsIsAnEmptyList)
{
    // Unlike the empty page above, this one has text but no row marker: the result is an empty
    // list without an error, not the none entry.
    body = kPad + "<html><body>no books</body></html>";
    const ListResult result = Refresh();
    EXPECT_TRUE(result.entries.empty());
    EXPECT_TRUE(result.fetchError.empty());
}

} // namespace
} // namespace shuhai
