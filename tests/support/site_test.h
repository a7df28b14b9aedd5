// What the site parser tests share: the padding that keeps a marker out of the first
// 100 bytes of a page, where no parser looks, the list of a page without a list, and
// the check of a site's list names and addresses.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "scan/entry.h"
#include "scan/hosts.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"

namespace shuhai::testing {

inline const std::string kPad(100, '-');
inline const BookList kNone { std::string(kNoneEntry) };

// One ranking list as the site table must hold it: its name (UTF-8) and its address.
struct ListAddress {
    int index;
    const char* name;
    const char* address;
};

// Checks the name and the address of each list in `want`, with the hosts that
// `hostLines` (lines of a hosts file) set.
inline void ExpectListAddresses(
    std::string_view siteKey, std::string_view hostLines, std::initializer_list<ListAddress> want)
{
    const Site* site = BuiltIns().Find(siteKey);
    ASSERT_NE(site, nullptr) << siteKey;
    HostTable hosts = BuiltIns().DefaultHosts();
    hosts.Override(hostLines, "test");
    for (const ListAddress& w : want) {
        ASSERT_LT(static_cast<size_t>(w.index), site->lists.size()) << w.index;
        EXPECT_EQ(site->lists[w.index], G(w.name)) << w.index;
        EXPECT_EQ(site->address(w.index, hosts), w.address) << w.index;
    }
}

} // namespace shuhai::testing
