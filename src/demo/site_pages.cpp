// Sample pages of the loaded sites: a list's steps or its built-in form decide the page.
#include "demo/site_pages.h"

#include "demo/example_pages.h"
#include "scan/encoding.h"
#include "sites/forms.h"
#include "sites/steps.h"

namespace shuhai::demo {
namespace {

SampleStep SampleStepOf(const Step& step, const std::vector<std::string>& fieldNames)
{
    SampleStep sample;
    sample.from = step.from;
    sample.plus = step.plus;
    switch (step.kind) {
    case StepKind::Take:
        sample.kind = SampleStepKind::Take;
        sample.to = step.to;
        sample.before = step.before;
        // An index outside the field names leaves `field` empty instead of reading past the list.
        if (step.field >= 0 && static_cast<size_t>(step.field) < fieldNames.size())
            sample.field = fieldNames[static_cast<size_t>(step.field)];
        break;
    case StepKind::Skip:
        sample.kind = SampleStepKind::Skip;
        break;
    case StepKind::Advance:
        sample.kind = SampleStepKind::Advance;
        break;
    case StepKind::Quoted:
        sample.kind = SampleStepKind::Quoted;
        // Sized to the whole run, so that arguments no field takes stay as empty strings and the
        // later ones keep their positions: with four arguments and fields at 0 and 2,
        // AppendQuotedRun writes A','','C','' after the marker.
        sample.arguments.resize(step.arguments);
        for (const Step::QuotedField& taken : step.quotedFields)
            sample.arguments[static_cast<size_t>(taken.argument)] = fieldNames[static_cast<size_t>(taken.field)];
        break;
    }
    return sample;
}

std::string_view FormName(PageForm form)
{
    // Looks the name up backwards, from the parser to its entry. With no match the name is empty,
    // FormPage finds no maker for it and the page comes out empty.
    for (const NamedForm& named : BuiltInForms())
        if (named.parse == form)
            return named.name;
    return {};
}

} // namespace

PageSteps PageStepsOf(const StepParser& parser)
{
    const FrameLayout& layout = parser.layout();
    PageSteps page { .start = layout.start,
        .anchor = std::string(layout.anchor),
        .regionEnd = std::string(layout.regionEnd),
        .row = std::string(layout.row),
        .steps = {},
        .sections = {} };
    for (const Step& step : parser.steps())
        page.steps.push_back(SampleStepOf(step, parser.fieldNames()));
    // Order matters: StepsPage deals the books out by block position, so ten books over three
    // sections fall 3, 3 and 4.
    for (const Section& section : parser.sections())
        page.sections.emplace_back(section.from, section.to);
    return page;
}

std::string SamplePageText(const Site& site, int index, const std::vector<SampleBook>& books)
{
    const PageParser& parser = site.parser(index);
    // A built-in form wins over steps; a parser with neither yields an empty page, which
    // SampleServer::Serve answers with 404.
    if (parser.form != nullptr)
        return FormPage(FormName(parser.form), books);
    if (parser.steps)
        return StepsPage(PageStepsOf(*parser.steps), books);
    return {};
}

std::string SampleBody(const Site& site, int index, int64_t tick, std::chrono::sys_days today, int page)
{
    const std::vector<SampleBook> books = ListBooks(ListKey(site, index), tick, today);
    // Must return before the conversion below, since ExampleBody already gives UTF-8. Only this
    // branch uses `page`.
    if (IsExampleSite(site))
        return ExampleBody(site, index, books, page);
    const std::string text = SamplePageText(site, index, books);
    return site.route == PageRoute::Utf8 ? GbkToUtf8(text) : text;
}

std::string ListKey(const Site& site, int index)
{
    // SampleServer::Serve advances the clock under this same key, so each list has its own tick.
    return site.key + ' ' + std::to_string(index);
}

} // namespace shuhai::demo
