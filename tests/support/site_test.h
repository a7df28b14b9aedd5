// What the site parser tests share: the padding that keeps a marker out of the first
// 100 bytes of a page, where no parser looks, and the list of a page without a list.
#pragma once

#include <string>

#include "scan/entry.h"

namespace shuhai::testing {

inline const std::string kPad(100, '-');
inline const BookList kNone{std::string(kNoneEntry)};

}  // namespace shuhai::testing
