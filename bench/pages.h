// Large ranking pages in each site's own form, generated for the benchmark.
#pragma once

#include <string>
#include <vector>

namespace shuhai::bench {

struct PageForm {
    std::string key; // site key
    int index = 0; // the list whose parse mode the page is in
    std::string mode; // short name of that mode, for the report
    std::string rowMarker; // the parser's row marker, in the page text's bytes
    std::string body; // the page as the site sends it (GBK, or UTF-8 on two sites)
    size_t rows = 0; // book rows in the page
    size_t entries = 0; // entries a correct parse gives
};

// One page of about `bytes` bytes for every parse mode of every site.
std::vector<PageForm> PageForms(size_t bytes);

} // namespace shuhai::bench
