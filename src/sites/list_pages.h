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

// The book each entry names, to know it again on a later page: its title and author
// fields (those its text shows where `fields` do not cover the entries); an entry
// without a title is known by its whole text.
std::vector<std::string> BookKeysOf(const BookList& entries, const EntryFields& fields);

} // namespace shuhai
