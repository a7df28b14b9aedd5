// The invented books of the sample sites: every list its own pool of books whose
// ranking, chapters and counts move a little with each fetch of the list.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shuhai::demo {

// One book of a sample list; every text GBK.
struct SampleBook {
    int rank = 0; // 1 for the first
    std::string title;
    std::string author;
    std::string category;
    std::string chapter; // "第N章 ..."
    std::string date; // "2026-03-18"
    std::string time; // "2026-03-18 21:30"
    std::string status; // 连载 or 完本
    std::string words; // "1234K"
    std::string clicks;
    std::string votes;
    std::string series;
    std::string roles; // the two leading characters
    std::string summary;

    // The value of a page field by its name (title, author, ...); the rank for a
    // name the catalogue does not know.
    std::string Field(std::string_view name) const;
};

// The books shown on list `listKey` at its `tick`-th fetch on day `today`, best first.
// The same key, tick and day always give the same books; the next tick moves a few of
// them. Their dates lie in the days up to `today`.
std::vector<SampleBook> ListBooks(std::string_view listKey, int64_t tick, std::chrono::sys_days today);

// Today's date by the system clock, for the books' dates.
std::chrono::sys_days Today();

// How many books a sample list shows.
inline constexpr int kShownBooks = 20;

} // namespace shuhai::demo
