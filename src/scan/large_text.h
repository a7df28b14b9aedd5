// Room for page-sized texts.
#pragma once

#include <cstddef>
#include <string>

namespace shuhai {

// Reserves room for `bytes` in `text` (written whole soon after) and asks the system to
// back the whole 2 MiB pages inside it with huge pages, so that filling a page-sized
// text takes a few page faults rather than one for every 4 KiB. The request is advice
// only: where the system declines it, nothing but the fault count differs.
void ReserveLargeText(std::string& text, size_t bytes);

} // namespace shuhai
