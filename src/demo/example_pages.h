// The pages of the two example sites of today under --demo: a ranking page in UTF-8
// read as HTML, and a ranking API's JSON answer, one list of it as JSONP.
#pragma once

#include <string>
#include <vector>

#include "demo/catalogue.h"
#include "sites/site.h"

namespace shuhai::demo {

// True for the sites of sites/examples, whose pages are made here.
bool IsExampleSite(const Site& site);

// The body (UTF-8) of list `index` of an example site showing `books`.
std::string ExampleBody(const Site& site, int index, const std::vector<SampleBook>& books);

} // namespace shuhai::demo
