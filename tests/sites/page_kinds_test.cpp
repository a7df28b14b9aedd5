// The html and json page kinds: the selector translation against libxml2's matching,
// pages shaped like today's ranking pages and API answers, and what a page without
// items gives.
#include <gtest/gtest.h>

#include "sites/css_selector.h"
#include "sites/document.h"
#include "sites/refresh.h"
#include "sites/site_file.h"
#include "support/gbk.h"
#include "support/site_test.h"

namespace shuhai {
namespace {

using testing::G;
using testing::kNone;

// The common top of the site files below: one list and no [page] table, which the tests append.
// The encoding is fixed here, so a page's own charset claim does not decide how it is read.
constexpr std::string_view kHead = R"([site]
key = "today"
caption = "今日书榜"
host = "HostToday"
default_host = "books.example"
encoding = "utf8"

[lists]
names = ["总榜"]
path = "/rank/all/"
)";

// `text` with its first `from` replaced by `to`.
std::string With(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out(text);
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A missing `from` is reported and the copy returned unchanged, since replace() at npos would
    // throw.
    return at == std::string::npos ? out : out.replace(at, from.size(), to);
}

Site LoadToday(std::string_view page)
{
    const SiteFileResult result = LoadSiteFile(std::string(kHead) + std::string(page), "today.toml");
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    // A file that did not load gives a default Site, so after the failure reported above the test
    // goes on without dereferencing an empty optional.
    return result.site.value_or(Site {});
}

// A page of one selector's matches: each element names itself by its id.
constexpr std::string_view kSelectorPage = R"(<html><body>
<div id="a" class="box wide"><p id="b" title="hello world"></p><p id="c" class="note"></p>
  <span id="d" lang="zh-CN"></span><p id="e" data-x="x'y"></p></div>
<div id="f" class="box"><ul id="g"><li id="h"></li><li id="i"></li><li id="j"></li><li id="k"></li><li id="l"></li></ul></div>
</body></html>)";

// The ids of the elements `css` picks in the selector page, in page order.
std::string Matches(std::string_view css)
{
    // The selector goes into a ''' literal, where TOML takes both kinds of quote and backslashes
    // as they are; [data-x="x'y"] needs no escaping. A selector that itself holds ''' would end
    // the literal early.
    const std::string file = std::string(R"(
[page]
kind = "html"
items = ''')")
        + std::string(css) + R"('''
fields = { title = "@id" }
entry = "『{title}』"
)";
    std::string ids;
    // Entries are GBK, where 『 and 』 take two bytes each: 『a』 is 5 bytes, and substr(2, 1) leaves
    // "a". The ids are single letters, so "bce" reads as three matches; "-" marks a selector that
    // matched nothing.
    for (const std::string& entry : LoadToday(file).parse(kSelectorPage, 0))
        ids += entry == kNoneEntry ? "-" : entry.substr(2, entry.size() - 4);
    return ids;
}

TEST(CssSelector, PicksWhatABrowserPicks)
{
    // The five li are h to l, at positions 1 to 5. 3n+1 gives 1 and 4, hence "hk"; -n+2 gives 2
    // and 1, hence "hi". A selector list answers in page order, not in the order written: "#g li,
    // p:first-child" starts with b. An empty value in [title^=''] matches nothing, although every
    // string starts with an empty one.
    const struct {
        const char* css;
        const char* ids;
    } cases[] = {
        { "p", "bce" },
        { "DIV > P", "bce" },
        { "*#c", "c" },
        { ".box", "af" },
        { "div.box.wide p.note", "c" },
        { "[title]", "b" },
        { "[title='hello world']", "b" },
        { "[title=hello]", "-" },
        { "[lang^=zh]", "d" },
        { "[lang$=\"-CN\"]", "d" },
        { "[title*='o w']", "b" },
        { "[title^='']", "-" },
        { "[data-x=\"x'y\"]", "e" },
        { "p + p", "c" },
        { "#b ~ p", "ce" },
        { "#c + span", "d" },
        { "li:first-child", "h" },
        { "li:last-child", "l" },
        { "li:nth-child(2)", "i" },
        { "li:nth-child(odd)", "hjl" },
        { "li:nth-child(even)", "ik" },
        { "li:nth-child(3n+1)", "hk" },
        { "li:nth-child(-n+2)", "hi" },
        { "li:nth-child(n+4)", "kl" },
        { "p:not(.note)", "be" },
        { "div > :not(p)", "dg" },
        { "ul > li:not(:first-child):not(:last-child)", "ijk" },
        { "#g li, p:first-child", "bhijkl" },
        { "section", "-" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Matches(c.css), c.ids) << c.css;
}

TEST(CssSelector, AFaultNamesItsPlace)
{
    // `at` counts bytes from 0, not characters. In "li.卡 hä" the three bytes of 卡 put the h at 7
    // and the first byte of ä at 8. A fault at the end of the text gives its length, as in "ul >"
    // with 4, while a bad an+b is reported at the start of the argument, 13, not at the stray
    // plus.
    const struct {
        const char* css;
        size_t at;
        const char* reason;
    } cases[] = {
        { "", 0, "a selector was expected" },
        { "ul >", 4, "a selector was expected after \">\"" },
        { "ul >> li", 4, "\">\" cannot start a selector" },
        { "li,", 3, "a selector was expected" },
        { "li:hover", 2, "\":hover\" is not a pseudo-class" },
        { "li:nth-child(2n+)", 13, "an+b, odd or even was expected" },
        { "li:not(p span)", 9, "\")\" was expected" },
        { "li:not(:not(p))", 7, ":not() cannot hold another :not()" },
        { "[href", 5, "\"]\", \"=\"" },
        { "[href='a]", 6, "the quoted value has no closing quote" },
        { "a[href~=x]", 6, "\"]\", \"=\"" },
        { "div#", 4, "an id was expected" },
        { "a::before", 2, "a pseudo-class was expected" },
        { "ul > 1li", 5, "a type (a letter, then letters, digits, - or _) was expected" },
        { "li.\xE5\x8D\xA1 h\xC3\xA4", 8, "a type or attribute name holds letters, digits, - and _ only" },
        { "li\x01", 2, "a selector holds characters, not control or malformed bytes" },
        { "li.\xF4", 3, "a selector holds characters, not control" },
    };
    for (const auto& c : cases) {
        const XPathOrFault result = CssToXPath(c.css);
        // The two checks below dereference the fault, so a selector wrongly accepted must stop the
        // test here.
        ASSERT_TRUE(result.fault) << c.css;
        EXPECT_EQ(result.fault->at, c.at) << c.css;
        // The reason is compared as a prefix: the table may hold just the start of a longer
        // message, such as the list of operators after "]" and "=".
        EXPECT_EQ(result.fault->reason.substr(0, std::string_view(c.reason).size()), c.reason) << c.css;
    }
}

// A ranking page of today: UTF-8 under a <meta> that says otherwise, references, blanks
// of three kinds, a book without an author, an advertisement without a title, tag soup.
constexpr std::string_view kTodayPage = R"(<!DOCTYPE html>
<html><head><meta charset="gbk"><title>排行榜 ★</title></head>
<body>
<ul class="rank-list">
  <li class="book" data-id="1"><span class="num">1</span>
    <h4><a href="/book/1.html">  诡秘&amp;之主
    </a></h4><p class="author"><a href="//www.example.com/w/7">乌贼</a></p><p class="intro">第一&nbsp;卷&#x3000;开始</p></li>
  <li class="book" data-id="2"><span class="num">2</span>
    <h4><a href="../book/2.html">한국 &#20013;&lt;文&gt;</a></h4><p class="intro">没有作者的一行</p></li>
  <li class="book ad"><span class="num"></span><h4></h4></li>
  <li class="book" data-id="3"><span class="num">3</span><h4><a href="https://other.example/3">第三本<br>书</a></h4>
    <p class="author">作者三
  </ul>
</body></html>
)";

// A trailing @name reads an attribute of the element matched, and a bare "@data-id" one of the
// item itself. A field without a match is empty, but an item without the required title gives no
// entry.
constexpr std::string_view kHtmlPage = R"(
[page]
kind = "html"
items = "ul.rank-list > li.book"
fields = { rank = "span.num", title = "h4 > a", url = "h4 > a @href", author = "p.author", intro = ".intro", id = "@data-id" }
required = ["title"]
entry = "{rank}. 『{title}』 作者:【{author}】 简介：【{intro}】 {url} #{id}"
)";

TEST(HtmlPage, ReadsAPageOfTodayAsABrowserDoes)
{
    const Site site = LoadToday(kHtmlPage);
    // The page is UTF-8 whatever its <meta> says; links resolve against the page's address.
    const BookList entries = ParseBody(site, 0, kTodayPage, "http://books.example/rank/all/");
    // The advertisement has no title and drops out, so three of four items remain. Line breaks,
    // &nbsp; and &#x3000; come out as single blanks or are trimmed at the ends, <br> adds nothing,
    // and the unclosed author paragraph still ends with its item. "../book/2.html" against
    // /rank/all/ climbs one folder, to /rank/book/2.html.
    EXPECT_EQ(entries,
        (BookList {
            G("1. 『诡秘&之主』 作者:【乌贼】 简介：【第一 卷 开始】 http://books.example/book/1.html #1"),
            G("2. 『한국 中<文>』 作者:【】 简介：【没有作者的一行】 http://books.example/rank/book/2.html #2"),
            G("3. 『第三本书』 作者:【作者三】 简介：【】 https://other.example/3 #3"),
        }));
    // Without an address the links stay as the page gives them.
    EXPECT_NE(ParseBody(site, 0, kTodayPage)[1].find("../book/2.html"), std::string::npos);
}

TEST(HtmlPage, APageWithoutItemsIsNoneAndSaysWhy)
{
    const Site site = LoadToday(kHtmlPage);
    // The last page does have an item, but its title is missing; it ends like the pages that have
    // no item at all.
    for (const std::string_view page : { "", "<html><body><p>维护中</p></body></html>", "\x01\x02<<<>>>",
             "<ul class=\"rank-list\"><li class=\"book\"><h4></h4></li></ul>" }) {
        FrameCheck endedBy = FrameCheck::None;
        EXPECT_EQ(site.parse(page, 0, &endedBy), kNone) << page;
        EXPECT_EQ(endedBy, FrameCheck::FirstRow) << page;
    }
}

// A dot steps into an object's member and [0] into an array's element; a path that leads nowhere
// leaves its field empty.
constexpr std::string_view kJsonPage = R"(
[page]
kind = "json"
items = "data.list"
fields = { rank = "rank", title = "bookName", author = "author.name", words = "stats[0].words", done = "finished", tags = "tags", note = "note" }
required = ["title"]
entry = "{rank}. 『{title}』 作者:【{author}】 字数：【{words}】 {done} {tags}{note}"
)";

TEST(JsonPage, ReadsTheAnswerOfAnApi)
{
    const Site site = LoadToday(kJsonPage);
    const std::string answer = R"({"code":0,"data":{"total":3,"list":[
        {"rank":1,"bookName":"\u8bf8\u795e&\"\u5b9e\u9a8c\"","author":{"name":"\uD55C\uAD6D"},"stats":[{"words":1.5e6}],
         "finished":true,"tags":["a","b"],"note":null},
        {"rank":2,"bookName":"line\nbreak\ttab","author":"not an object","stats":[],"finished":false},
        {"rank":3,"author":{"name":"没有书名"}},
        {"rank":18446744073709551615,"bookName":"大数","note":"x"}
    ]}})";
    // Book 1: 1.5e6 is written out as 1500000.0, the tag array stays JSON text, and null is empty.
    // Book 2: the author is a string, so author.name finds nothing, and the line break and tab
    // become blanks. The third item has no bookName and is dropped. The last rank is the largest
    // unsigned 64-bit number, which a double could not hold exactly.
    EXPECT_EQ(ParseBody(site, 0, answer),
        (BookList {
            G("1. 『诸神&\"实验\"』 作者:【한국】 字数：【1500000.0】 true [\"a\",\"b\"]"),
            G("2. 『line break tab』 作者:【】 字数：【】 false "),
            G("18446744073709551615. 『大数』 作者:【】 字数：【】  x"),
        }));
}

TEST(JsonPage, PathsReachIntoArraysAndEveryMember)
{
    // `*` takes both members of result, and [1] the second element of each: boys gives 甲 and 乙,
    // girls gives 丙. The three arrive as one list, with 丙 last.
    const std::string page = With(kJsonPage, "items = \"data.list\"", "items = \"result.*[1].books\"");
    const Site site = LoadToday(page);
    const std::string answer = R"({"result":{"boys":[{"books":[]},{"books":[{"bookName":"甲"},{"bookName":"乙"}]}],
        "girls":[{},{"books":[{"bookName":"丙"}]}]}})";
    const BookList entries = ParseBody(site, 0, answer);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[2].find(G("『丙』")), std::string::npos);
}

TEST(JsonPage, AGbkAnswerAJsonpWrapperAndAMalformedByte)
{
    const std::string file = With(kJsonPage, "items =", "jsonp = true\nitems =");
    // Removing the encoding line leaves the site to its default, under which the GBK bytes below
    // must read correctly.
    const SiteFileResult result = LoadSiteFile(With(kHead, "encoding = \"utf8\"", "") + file, "today.toml");
    ASSERT_TRUE(result.site) << result.errors.front();
    // The call around the JSON has a leading blank, a dotted name and a closing semicolon. The
    // 0xFF byte sits inside the second title, right after 书.
    const std::string answer
        = " jQuery_1.cb(" + G(R"({"data":{"list":[{"bookName":"书一"},{"bookName":"书)") + "\xFF" + R"("}]}});)";
    const BookList entries = ParseBody(*result.site, 0, answer);
    ASSERT_EQ(entries.size(), 2u);
    // These items have no rank, so "{rank}." shrinks to a lone dot before the first blank.
    EXPECT_EQ(entries[0].substr(0, entries[0].find(' ')), G("."));
    EXPECT_NE(entries[0].find(G("『书一』")), std::string::npos);
    // The malformed byte is one replacement in its place; the list stays.
    EXPECT_NE(entries[1].find(G("『书")), std::string::npos);
}

TEST(JsonPage, AnAnswerWithoutItemsIsNoneAndSaysWhy)
{
    const Site site = LoadToday(kJsonPage);
    // Anchor means that the list was not reached: the answer is not JSON, or data.list is absent.
    // FirstRow means that the list was there but gave no entry, being empty or lacking the
    // required title. The callback case is Anchor because this site file does not set jsonp.
    const struct {
        const char* answer;
        FrameCheck check;
    } cases[] = {
        { "<html>502 Bad Gateway</html>", FrameCheck::Anchor },
        { "{\"data\":{}}", FrameCheck::Anchor },
        { "{\"data\":{\"list\":[]}}", FrameCheck::FirstRow },
        { "{\"data\":{\"list\":[{\"rank\":1}]}}", FrameCheck::FirstRow },
        { "callback({\"data\":{\"list\":[]}})", FrameCheck::Anchor },
    };
    for (const auto& c : cases) {
        FrameCheck endedBy = FrameCheck::None;
        EXPECT_EQ(site.parse(c.answer, 0, &endedBy), kNone) << c.answer;
        EXPECT_EQ(endedBy, c.check) << c.answer;
    }
}

} // namespace
} // namespace shuhai
