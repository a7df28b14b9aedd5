// Damaged copies of a saved page, for checking that a parser ends on any input.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "scan/entry.h"

namespace shuhai::testing {

inline size_t CountMarker(std::string_view text, std::string_view marker)
{
    size_t count = 0;
    for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1))
        ++count;
    return count;
}

// Parses every truncation of `page` and every copy with one byte deleted. Each parse
// must end (a parser that loops hangs the test) and give "没有" or at most one entry
// per occurrence of `rowMarker` (plus `extraEntries` header lines), since no row may be
// read twice.
inline void ExpectEndsOnDamagedCopies(const std::string& page, std::string_view rowMarker,
    const std::function<BookList(std::string_view)>& parse, size_t extraEntries = 0)
{
    const BookList none { std::string(kNoneEntry) };
    for (size_t i = 0; i < page.size(); ++i) {
        for (const std::string& bad : { page.substr(0, i), page.substr(0, i) + page.substr(i + 1) }) {
            const BookList got = parse(bad);
            if (got != none) {
                ASSERT_LE(got.size(), CountMarker(bad, rowMarker) + extraEntries) << "damaged at " << i;
            }
        }
    }
}

} // namespace shuhai::testing
