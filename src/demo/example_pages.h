// The pages of the two example sites of today under --demo: a ranking page in UTF-8
// read as HTML, and a ranking API's JSON answer, one list of it as JSONP.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "demo/catalogue.h"
#include "sites/site.h"

namespace shuhai::demo {

// True for the sites of sites/examples, whose pages are made here.
bool IsExampleSite(const Site& site);

// The body (UTF-8) of page `page` (0 for the first) of list `index` of an example site
// showing `books`: a list over several pages shows its share of them on each.
std::string ExampleBody(const Site& site, int index, const std::vector<SampleBook>& books, int page);

// True when an example site refuses a request with this Referer (empty: none), as a site
// that wants to be asked from its own pages does: it names the site's own host.
bool RefusesReferer(const Site& site, std::string_view referer);

// `body` packed with gzip, as a server answers a client that offers it.
std::string Gzipped(std::string_view body);

} // namespace shuhai::demo
