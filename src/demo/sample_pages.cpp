// The sample page of a page given as frame and row steps.
#include "demo/sample_pages.h"

namespace shuhai::demo {
namespace {

// The marker, its quote standing for the run's first, then 'a','b',...: every argument
// the value of its field, or empty.
void AppendQuotedRun(std::string& page, const SampleStep& step, const SampleBook& book)
{
    page += step.from;
    for (size_t k = 0; k < step.arguments.size(); ++k) {
        if (k > 0)
            page += ",'";
        if (!step.arguments[k].empty())
            page += book.Field(step.arguments[k]);
        page += '\'';
    }
}

void AppendRow(std::string& page, const PageSteps& steps, const SampleBook& book)
{
    page += steps.row;
    for (const SampleStep& step : steps.steps) {
        switch (step.kind) {
        case SampleStepKind::Take:
            page += step.from + book.Field(step.field) + step.to + step.before;
            break;
        case SampleStepKind::Skip:
            // The cursor lands `plus` bytes after the marker's start; what it passes over
            // must not hold the next marker.
            page += step.from;
            if (step.plus > static_cast<Offset>(step.from.size()))
                page.append(static_cast<size_t>(step.plus) - step.from.size(), ' ');
            break;
        case SampleStepKind::Advance:
            if (step.plus > 0)
                page.append(static_cast<size_t>(step.plus), ' ');
            break;
        case SampleStepKind::Quoted:
            // The run reads the whole row: the steps after it read only other rows.
            AppendQuotedRun(page, step, book);
            page += "\r\n";
            return;
        }
    }
    page += "\r\n";
}

} // namespace

std::string PageHead(Offset start)
{
    std::string head = "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html\" />\r\n"
                       "<title>sample ranking</title>\r\n</head>\r\n<body>\r\n";
    const size_t least = static_cast<size_t>(std::max<Offset>(start, 0)) + 1;
    if (head.size() < least)
        head += "<!--" + std::string(least - head.size(), '-') + "-->\r\n";
    return head;
}

std::string StepsPage(const PageSteps& steps, const std::vector<SampleBook>& books)
{
    std::string page = PageHead(steps.start);
    page += steps.anchor + "\r\n";
    if (steps.sections.empty()) {
        for (const SampleBook& book : books)
            AppendRow(page, steps, book);
    }
    const size_t blocks = steps.sections.size();
    for (size_t b = 0; b < blocks; ++b) {
        page += steps.sections[b].first + "\r\n";
        for (size_t i = books.size() * b / blocks; i < books.size() * (b + 1) / blocks; ++i)
            AppendRow(page, steps, books[i]);
        page += steps.sections[b].second + "\r\n";
    }
    page += steps.regionEnd;
    page += kPageTail;
    return page;
}

} // namespace shuhai::demo
