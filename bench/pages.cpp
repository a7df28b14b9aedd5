// Large ranking pages in each site's own form: the page head, one book row repeated with
// its number in the fields until the page is big enough, the page end. The forms are
// those of the test fixtures.
#include "bench/pages.h"

#include "scan/encoding.h"

namespace shuhai::bench {
namespace {

// Builds one synthetic ranking page for each entry of the kForms table, for the benchmark to
// parse. A Form holds the page in pieces of UTF-8 source text; PageForms converts them to the
// bytes the site sends, works out how many rows the wanted size has room for, and puts that many
// numbered copies of the row between head and tail. ReplaceNumber writes the number into each
// copy. The row count and the expected entry count travel with the page, and the benchmark fails a
// case whose parser returns a different number of entries.
struct Form {
    // Looked up in the site registry; the benchmark skips a page whose key has no site there. Some
    // keys are also picked out by name: dwwx and qidian feed the conversion runs, xs520 the marker
    // search.
    const char* key;
    // Key and index together make the case name, such as "qidian.6", under which times are stored
    // and looked up again for the ratios, so no two forms may share the pair.
    int index;
    // Printed in a column 14 characters wide; a longer name pushes the rest of its line out of
    // step.
    const char* mode;
    // Must occur at least once in every row, since the benchmark rejects a page with fewer hits
    // than rows. Further hits in the head, the tail or the same row do no harm: "_blan" stands
    // twice in the xstx row and once more in its tail.
    const char* rowMarker; // UTF-8, converted like the page
    const char* head;
    // Has to yield exactly one entry in the site's parser, because the expected count rises by one
    // for each copy.
    const char* row; // "{n}" stands for the row's number
    // Read by the parser like the rest of the page, so links or table rows in it must not become
    // entries unless headerEntries counts them.
    const char* tail;
    // Decides the bytes of the page by itself; the charset named in the head is only text and has
    // to be kept in step by hand. The conversion runs take the dwwx page as their UTF-8 input, so
    // that form depends on the flag being set.
    bool utf8 = false; // the site sends UTF-8; the others GBK
    // Added once for the whole page, however many rows it has: with 5 here, a page of 100 rows is
    // expected to give 105 entries.
    size_t headerEntries = 0; // entries a parse adds beside the rows
    // Closes the first block and opens the next, so it carries the end tags of the one before it.
    // Null means the page has a single block.
    const char* secondHead = nullptr; // a second block, after half the rows
};

// A page head long enough that the anchor lies beyond the first 100 bytes.
#define PAGE_HEAD(title, charset)                                                                                      \
    "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" charset "\" />\r\n"          \
    "<title>" title "</title>\r\n<link rel=\"stylesheet\" href=\"/css/style.css\" />\r\n</head>\r\n<body>\r\n"

// Designated initializers must follow the order of the members in Form, and those left out take
// their defaults. Unquoted attributes, upper-case tags, stray blanks and run-together text such as
// "<ulclass" are input for the parsers; tidying them changes what is measured. When a site's rules
// change so that the entry count no longer matches, the form here has to follow.
const Form kForms[] = {
    {
        .key = "qidian",
        .index = 0,
        .mode = "script",
        .rowMarker = "new Book",
        .head = PAGE_HEAD("起点中文网 书友推荐榜", "gb2312") "<div id=\"list\">\r\n"
                                                             "<script type=\"text/javascript\">\r\n"
                                                             "var list = new Array();\r\n",
        .row = "list.push(new Book({n},'斗破乾坤{n}','{n}','天蚕土豆','2','免费','第{n}章 大结局',"
               "'56789','99','玄幻','东方玄幻','2008-08-12 10:20','0'));\r\n",
        .tail = "ShowBooks(list);\r\n</script>\r\n</div>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "qidian",
        .index = 6,
        .mode = "spans",
        .rowMarker = "<span class='normalFont'",
        .head = PAGE_HEAD("女频周点榜",
            "gb2312") "<table class='toplist'>\r\n"
                      "<tr><th>类别</th><th>书名</th><th>最新章节</th><th>作者</th><th>更新时间</th></tr>\r\n",
        .row = "<tr><td><span class='normalFont'>[古代言情]</span></td>"
               "<td><a href='/Book/{n}.aspx' title='凤舞九天{n}' target='_blank'>凤舞九天{n}</a></td>"
               "<td><a href='/BookReader/{n},55.aspx' title='第{n}章 重逢' target='_blank'>第{n}章 重逢</a></td>"
               "<td><a href='/Author/{n}.aspx' target='_blank'>云裳</a></td><td class='time'>08-12 21:30</td></tr>\r\n",
        .tail = "</table>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "sjwx",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head = PAGE_HEAD("世纪文学 - 总排行榜",
            "gbk") "<table class=\"grid\" width=\"100%\" align=\"center\">\r\n<caption>总排行榜</caption>\r\n"
                   "<tr align=\"center\">\r\n<th class=\"gridtop\">类别</th><th class=\"gridtop\">书名</th>"
                   "<th class=\"gridtop\">最新章节</th><th class=\"gridtop\">作者</th></tr>\r\n",
        .row = "<tr>\r\n<td>武侠小说</td>\r\n<td><a href=\"/book/{n}.html\">剑啸长空{n}</a></td>\r\n"
               "<td><a href=\"/book/{n}/100.html\">第{n}章 归来</a></td>\r\n<td>风行客</td>\r\n<td>512K</td>\r\n"
               "<td align=\"center\">08-08-12</td>\r\n<td align=\"center\">连载中</td>\r\n</tr>\r\n",
        .tail = "</table>\r\n<table class=\"foot\"><tr><td>页脚</td></tr></table>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "xsyd",
        .index = 0,
        .mode = "list",
        .rowMarker = "<li>",
        .head = PAGE_HEAD("小说阅读网",
            "gb2312") "<div class=\"notice\"><!--站内公告-->本站公告：新书上架</div>\r\n<ul class=\"books\">\r\n",
        .row = "<li><h2><a href=\"/novel/{n}.html\"><b>星河长歌{n}</b></a> <em>云中客</em></h2>\r\n"
               "  <p>少年 踏上\t征途，\r\n  一路 向北。第{n}部</p>\r\n  <div class=\"more\">详情</div></li>\r\n",
        .tail = "</ul>\r\n<div class=\"pagehead\">1 2 3</div>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "xsyd",
        .index = 10,
        .mode = "two sections",
        .rowMarker = "<li",
        .head = PAGE_HEAD("小说阅读网",
            "gb2312") "<div class=\"notice\"><!--站内公告--></div>\r\n<div class=\"box\"><ulclass=\"top\">\r\n",
        .row = "<li class=\"r1\"><div class=\"t\"><a href=\"/n/{n}.html\" target=\"_blank\">星河长歌{n}</a></div>"
               "<div class=\"a\">云中客</div><div class=\"c\">玄幻</div><div class=\"n\">12345</div></li>\r\n",
        .tail = "</ul></div>\r\n</body>\r\n</html>\r\n",
        .headerEntries = 5,
        .secondHead = "</ul></div>\r\n<div class=\"box\"><ulclass=\"top\">\r\n",
    },
    {
        .key = "xs8",
        .index = 0,
        .mode = "table",
        .rowMarker = "<td>·",
        .head = PAGE_HEAD("总点击榜 - 言情小说吧", "gbk") "<table class=\"top\">\r\n"
                                                          "<tr><th>书名</th><th>类别</th><th>系列</th><th>作者</"
                                                          "th><th>主角</th><th>推荐</th><th>点击</th></tr>\r\n",
        .row = "<tr><td>·<a href=\"/book/{n}.html\">《花开半夏{n}》</a></td><td>都市言情</td><td>  夏日 系列\r\n</td>"
               "<td><a href=/author/{n}.html>林晚</a></td><td>夏至 顾北</td>"
               "<td align=center>321</td><td align=center>4567</td></tr>\r\n",
        .tail = "</table>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "xstx",
        .index = 0,
        .mode = "table",
        .rowMarker = "_blan",
        .head = PAGE_HEAD("总点击榜 - 小说天下", "gb2312") "<TABLE>\r\n<TR><TD>书名</TD><TD>作者</TD><TD>点击</"
                                                           "TD><TD>最新章节</TD><TD>更新</TD><TD>状态</TD></TR>\r\n",
        .row = "<TR><TD><A HREF=\"/book/{n}.shtml\" target=_blank>大漠孤烟{n}</A></TD>"
               "<TD><A HREF=\"/author/{n}.shtml\" target=_blank>风沙</A></TD><TD align=center>10234</TD>"
               "<TD><A HREF=\"/read/{n}.shtml\"><FONT color=gray>第{n}章 归途</FONT></A></TD>"
               "<TD>2008-05-01</TD><TD>连载</TD></TR>\r\n",
        .tail = "</TABLE>\r\n<p><a href=\"/top_vote.shtml\" target=_blank>推荐榜</a></p>\r\n</body></html>\r\n",
    },
    {
        .key = "xs520",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head = PAGE_HEAD("小说520 排行榜", "gbk") "<table><tr><td>类别</td><td>书名</td><td>最新章节</td><td>作者</"
                                                   "td><td>更新</td><td>状态</td></tr>\r\n",
        .row = "<tr><td><a href=\"/Book/List.aspx\">玄幻</a></td>"
               "<td><a href=\"/Book/{n}.aspx\"><font color=\"red\">斗破苍穹{n}</font></a></td>"
               "<td><a href=\"/html/{n}/123.shtml\">第{n}章 开始</a></td><td align=\"center\">天蚕土豆</td>"
               "<td align=\"center\">2009-05-01&nbsp;12:00</td><td align=\"center\">连载</td></tr>\r\n",
        .tail = "</table>\r\n</body></html>\r\n",
    },
    {
        .key = "cwj",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head = PAGE_HEAD("总排行榜 - 翠微居",
            "gbk") "<div id=\"content\">\r\n<table class=\"grid\" width=\"100%\" align=\"center\">\r\n"
                   "<tr>\r\n<th class=\"odd\">文章名称</th><th class=\"even\">最新章节</th></tr>\r\n",
        .row = "<tr>\r\n<td class=\"odd\"><a href=\"/book/{n}/\" target=\"_blank\">斗破苍穹{n}</a></td>\r\n"
               "<td class=\"even\"><a href=\"/book/{n}/5001.htm\" target=\"_blank\">第{n}章&nbsp;大结局</a></td>\r\n"
               "<td class=\"odd\"><a href=\"/author/9.htm\" target=\"_blank\">天蚕土豆</a></td>\r\n"
               "<td class=\"even\">5300K</td>\r\n<td class=\"odd\" align=\"center\">09-06-12</td>\r\n"
               "<td class=\"even\" align=\"center\">连载</td>\r\n</tr>\r\n",
        .tail = "</table>\r\n</div>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "xxzw",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head = PAGE_HEAD("总排行榜 - 星星中文",
            "gbk") "<div id=\"content\">\r\n<table class=\"grid\" width=\"100%\" align=\"center\">\r\n"
                   "<tr>\r\n<th class=\"odd\">文章名称</th><th class=\"even\">最新章节</th></tr>\r\n",
        .row = "<tr>\r\n<td class=\"odd\"><a href=\"/book/{n}/\" target=\"_blank\">诛仙{n}</a></td>\r\n"
               "<td class=\"even\"><a href=\"/book/{n}/9.htm\" target=\"_blank\">后记&nbsp;{n}</a></td>\r\n"
               "<td class=\"odd\">萧鼎</td>\r\n<td class=\"even\">1200K</td>\r\n"
               "<td class=\"odd\" align=\"center\">09-06-10</td>\r\n<td class=\"even\" align=\"center\">完本</td>\r\n"
               "</tr>\r\n",
        .tail = "</table>\r\n</div>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "dwwx",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head
        = PAGE_HEAD("网络人气排行 - 多玩文学博客", "utf-8") "<table "
                                                            "class=\"rank\">\r\n<thead><tr><th>排名</th><th>类别</"
                                                            "th><th>书名</th></tr></thead>\r\n<tbody>\r\n",
        .row
        = "<tr>\r\n<td><a href=/rank/{n}.html target=_blank>{n}</a></td>\r\n"
          "<td>[<a href=/sort/1.html target=_blank>玄幻</a>]</td>\r\n"
          "<td><a href=/book/{n}/ target=_blank><img src=/cover/{n}.jpg></a> <a href=/book/{n}/ "
          "target=_blank>寸芒{n}</a></td>\r\n"
          "<td><a href=/book/{n}/977.html target=_blank>第{n}章 破境</a></td>\r\n<td class=\"time\">2009-06-12</td>\r\n"
          "</tr>\r\n",
        .tail = "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n",
        .utf8 = true,
    },
    {
        .key = "79wx",
        .index = 0,
        .mode = "list",
        .rowMarker = "<ul>",
        .head = PAGE_HEAD("79文学网", "gbk") "<div id=\"CrListText\">\r\n",
        .row = "<ul><li><a href=\"/Sort.aspx\">玄幻</a></li>"
               "<li><a href=\"/Book/{n}.aspx\"><font color=\"#000\">星辰变{n}</font></a></li>"
               "<li><a href=\"/html/{n}/2.htm\">第{n}章</a></li><li class=\"d\">2009-05-01&nbsp;</li>"
               "<li><a href=\"/Author.aspx\">我吃西红柿</a></li><li class=\"s\">完成</li></ul>\r\n",
        .tail = "</div>\r\n</body></html>\r\n",
    },
    {
        .key = "xhxs",
        .index = 0,
        .mode = "table",
        .rowMarker = "<tr>",
        .head = PAGE_HEAD("总排行榜 - 玄幻小说阅读网",
            "gb2312") "<div id=\"content\">\r\n<table class=\"grid\" width=\"100%\" align=\"center\">\r\n"
                      "<tr>\r\n<th class=\"odd\">书名</th><th class=\"even\">最新章节</th></tr>\r\n",
        .row = "<tr>\r\n<td class=\"odd\"><a href=\"http://www.xhxsw.com/book/{n}.html\">凡人修仙传{n}</a></td>\r\n"
               "<td class=\"even\"><a href=\"http://www.xhxsw.com/book/{n}/8.html\" "
               "target=\"_blank\">第{n}卷&nbsp;灵界篇</a>"
               "</td>\r\n<td class=\"odd\"><a href=\"http://www.xhxsw.com/author/3.html\" "
               "target=\"_blank\">忘语</a></td>\r\n"
               "<td class=\"even\">4210K</td>\r\n<td class=\"odd\" align=\"center\">2009-06-12</td>\r\n"
               "<td class=\"even\" align=\"center\">连载</td>\r\n</tr>\r\n",
        .tail = "</table>\r\n</div>\r\n</body>\r\n</html>\r\n",
    },
    {
        .key = "BookSky",
        .index = 1,
        .mode = "script values",
        .rowMarker = "list",
        .head = PAGE_HEAD("本周排行 - 快眼看书", "utf-8") "<table "
                                                          "class=\"head\"><tr><td>书名</td><td>作者</td><td>最新章节</"
                                                          "td><td>类别</td><td>人气</td></tr></table>\r\n"
                                                          "<script type=\"text/javascript\">\r\n",
        .row = "list({n},'仙逆{n}','耳根','第{n}章 归来','仙侠修真',35210);\r\n",
        .tail = "</script>\r\n</body>\r\n</html>\r\n",
        .utf8 = true,
    },
};

// Works in place and handles any number of placeholders, including none, which leaves the text as
// it was.
void ReplaceNumber(std::string& text, const std::string& number)
{
    // Each search resumes just behind the number put in, so inserted text is not scanned again.
    // With "12", "a{n}b{n}" becomes "a12b{n}" at position 1, the search goes on from 3, finds the
    // next one at 4 and ends with "a12b12".
    for (size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at + number.size()))
        text.replace(at, 3, number);
}

} // namespace

// Pages come back in table order. The benchmarks keep references to the elements, so the caller
// has to hold the vector unchanged until they have run.
std::vector<PageForm> PageForms(size_t bytes)
{
    std::vector<PageForm> pages;
    for (const Form& form : kForms) {
        // The marker goes through the same conversion as the page because its bytes may differ:
        // the "·" in the xs8 marker is C2 B7 in UTF-8 but A1 A4 in GBK. Both UTF-8 forms have
        // plain ASCII markers, which read the same before and after their page is converted.
        const auto encode = [&form](const char* utf8) { return form.utf8 ? std::string(utf8) : Utf8ToGbk(utf8); };
        const std::string head = encode(form.head);
        // Converted once as a template, not once per row. The placeholder and the digits that
        // replace it are ASCII, the same bytes in either encoding, so numbers can go in
        // afterwards.
        const std::string row = encode(form.row);
        const std::string tail = encode(form.tail);
        const std::string second = form.secondHead != nullptr ? encode(form.secondHead) : "";
        // The 4 is a rough allowance for numbers longer than the three characters of "{n}", so the
        // page only comes near the wanted size. The BookSky row has 73 bytes and three
        // placeholders: row 7 takes 67, row 12345 takes 79. With 10000 bytes wanted and 600 in the
        // fixed parts, 9400 / 77 gives 122 rows. `bytes` must not be less than the fixed parts
        // together, as the subtraction is unsigned and would wrap to a huge count.
        const size_t rows = (bytes - head.size() - tail.size() - second.size()) / (row.size() + 4);
        // Filled by position, in the order of PageForm's members; the body starts as a copy of the
        // head and grows from there.
        PageForm page { form.key, form.index, form.mode, encode(form.rowMarker), head, rows,
            rows + form.headerEntries };
        // Saves repeated growing of a large string. It is no limit: rows with many long numbers
        // may run past it, and the string then grows as usual.
        page.body.reserve(bytes + row.size());
        for (size_t i = 1; i <= rows; ++i) {
            // Comes before the first row of the second half: with 4 or 5 rows, ahead of row 3, so
            // an odd row falls into the second block.
            if (!second.empty() && i == rows / 2 + 1)
                page.body += second;
            // A fresh copy each time, since filling in the number uses up the placeholders the
            // next row needs.
            std::string line = row;
            ReplaceNumber(line, std::to_string(i));
            page.body += line;
        }
        page.body += tail;
        // Moved to avoid copying the whole body; `page` is not used after this.
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace shuhai::bench
