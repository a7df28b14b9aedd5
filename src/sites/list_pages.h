// A ranking list over several pages: the pages fetched one after the other and their
// entries put together as one list.
#pragma once

#include "sites/refresh.h"

namespace shuhai {

// The list `index` of `site` from its pages, as FetchBookList gives a list of more than
// one page.
ListResult FetchListPages(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel);

// Orders the entries by their "rank" field when every entry has one that is a whole
// number, ties in the order they came; else the order they came in stays their rank.
void OrderByRank(ListResult& list);

// The book an entry names, to know it again on a later page: its title between "『" and
// "』", and its author after "作者:【" where the entry shows one.
std::string BookKeyOf(std::string_view entry);

} // namespace shuhai
