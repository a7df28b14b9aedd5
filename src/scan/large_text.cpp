// Huge-page advice for large texts.
#include "scan/large_text.h"

#include <cstdint>

#include <sys/mman.h>

namespace shuhai {

// Reserves first, because that may move the buffer, and then advises only on the huge pages that
// lie whole inside it.
void ReserveLargeText(std::string& text, size_t bytes)
{
    text.reserve(bytes);
    constexpr uintptr_t kHugePage = uintptr_t { 2 } << 20;
    const auto start = reinterpret_cast<uintptr_t>(text.data());
    // A start at 3 MiB rounds up to 4, an end at 9 down to 8.
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + text.capacity()) & ~(kHugePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace shuhai
