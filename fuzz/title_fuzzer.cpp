// Fuzz target: the title the book actions read back from the detail memo's text,
// against the steps of the rule written out plainly. Input: one byte for the cursor,
// then the text (the whole input is also tried as the memo text).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "actions/book_actions.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using shuhai::Offset;

constexpr std::string_view kOpen = "\xA1\xBA"; // 『
constexpr std::string_view kClose = "\xA1\xBB"; // 』

Offset SlowFind(std::string_view marker, std::string_view text, Offset start)
{
    for (size_t p = start < 0 ? 0 : static_cast<size_t>(start); p + marker.size() <= text.size(); ++p)
        if (text.compare(p, marker.size(), marker) == 0)
            return static_cast<Offset>(p);
    return -1;
}

// Find the opening marker from the cursor; the field starts after it (at 1 when it is
// missing); find the closing marker from there, which becomes the cursor; a start of 1
// becomes 2; the field runs up to the closing marker, empty unless that lies beyond.
std::string SlowTitleField(std::string_view text, Offset& cursor)
{
    const Offset o = SlowFind(kOpen, text, cursor);
    Offset s = o == -1 ? 1 : o + 2;
    const Offset c = SlowFind(kClose, text, s);
    cursor = c;
    if (s == 1)
        s = 2;
    if (c <= s)
        return {};
    return std::string(text.substr(static_cast<size_t>(s), static_cast<size_t>(c - s)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    fuzz::Input in(data, size);
    const Offset start = static_cast<int8_t>(in.Byte());
    const std::string text(in.Rest());

    Offset cursor = start;
    Offset slowCursor = start;
    FUZZ_CHECK(TakeTitleField(text, kOpen, kClose, cursor) == SlowTitleField(text, slowCursor));
    FUZZ_CHECK(cursor == slowCursor);

    // The memo's title is the field from byte 1; an empty memo has none at all.
    const std::string_view memo(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> title = TitleFromMemoText(memo);
    FUZZ_CHECK(title.has_value() == !memo.empty());
    if (title) {
        Offset one = 1;
        FUZZ_CHECK(*title == SlowTitleField(memo, one));
    }
    return 0;
}
