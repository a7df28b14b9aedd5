// Sample pages of the page forms kept as code, one maker a form, each writing the rows
// its form's parser reads.
#include <functional>

#include "demo/sample_pages.h"
#include "scan/encoding.h"
#include "scan/frame.h"

namespace shuhai::demo {
namespace {

using RowWriter = std::function<std::string(const SampleBook&)>;

std::string Rows(const std::vector<SampleBook>& books, const RowWriter& row)
{
    std::string rows;
    for (const SampleBook& book : books)
        rows += row(book);
    return rows;
}

std::string Quoted(const std::string& value)
{
    return ",'" + value + "'";
}

// 快眼看书: a script call a book, four quoted values and the popularity; the anchor is
// the table head's last column.
std::string BookSkyPage(const std::vector<SampleBook>& books)
{
    return PageHead(kAnchorSearchStart) + "<table class=\"head\"><tr><td>" + Utf8ToGbk("书名") + "</td><td>"
        + Utf8ToGbk("人气") + "</td></tr></table>\r\n<script type=\"text/javascript\">\r\n"
        + Rows(books,
            [](const SampleBook& b) {
                return "list(" + std::to_string(b.rank) + Quoted(b.title) + Quoted(b.author) + Quoted(b.chapter)
                    + Quoted(b.category) + "," + b.clicks + ");\r\n";
            })
        + "</script>" + kPageTail;
}

struct FormSample {
    std::string_view form;
    std::string (*page)(const std::vector<SampleBook>&);
};

const FormSample kFormSamples[] = {
    { "booksky-values", BookSkyPage },
};

} // namespace

std::string FormPage(std::string_view formName, const std::vector<SampleBook>& books)
{
    for (const FormSample& sample : kFormSamples)
        if (sample.form == formName)
            return sample.page(books);
    return {};
}

} // namespace shuhai::demo
