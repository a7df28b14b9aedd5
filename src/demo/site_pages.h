// The sample page of any list of any loaded site, made from the site's definition.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "demo/sample_pages.h"
#include "sites/site.h"

namespace shuhai {
class StepParser;
}

namespace shuhai::demo {

// The frame and row steps of a site file's page.
PageSteps PageStepsOf(const StepParser& parser);

// The page text (GBK) of list `index` of `site` showing `books`; empty when the list's
// page form has no sample maker.
std::string SamplePageText(const Site& site, int index, const std::vector<SampleBook>& books);

// The page of list `index` at its `tick`-th fetch on day `today` as the site sends it:
// UTF-8 for a site on the UTF-8 route, GBK otherwise; empty when no sample can be made.
// `page` is the page of a list over several pages, 0 for the first.
std::string SampleBody(const Site& site, int index, int64_t tick, std::chrono::sys_days today, int page = 0);

// The catalogue key of a list: "site-key index".
std::string ListKey(const Site& site, int index);

} // namespace shuhai::demo
