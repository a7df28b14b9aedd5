// The table sites (翠微居, 星星中文, 玄幻小说阅读网): the twelve ranking lists they share
// and the one parser of their "content" table, the site differences given as data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"

namespace shuhai {

// The twelve list names, GBK, in the order of the left lists.
std::vector<std::string> ContentTableLists();

// What sets one table site apart from the others.
struct ContentTableMarkers {
    std::string_view titleOpen; // opens the title link
    std::string_view wordCountOpen; // opens the word-count cell
    std::string_view dateOpen; // opens the update-date cell
    std::string_view statusOpen; // opens the status cell after the date; empty: no status
};

// Any of the three table pages with its site's markers.
BookList ParseContentTable(std::string_view page, const ContentTableMarkers& markers);

// 翠微居 and 星星中文 share one page layout; each site sends the entries to its own list.
BookList ParseContentTablePage(std::string_view page);

// 玄幻小说阅读网: the same table with other opening markers and no status.
BookList ParseXhxsPage(std::string_view page);

} // namespace shuhai
