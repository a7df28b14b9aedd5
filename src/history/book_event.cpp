// The names of the event kinds, as the history and the CLI's JSON write them.
#include "history/book_event.h"

#include <array>

namespace shuhai {
namespace {

constexpr std::array<std::string_view, 4> kKindNames = { "entered", "top10", "rose", "dropped" };

} // namespace

std::string_view EventKindName(EventKind kind)
{
    return kKindNames[static_cast<size_t>(kind)];
}

std::optional<EventKind> EventKindNamed(std::string_view name)
{
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name)
            return static_cast<EventKind>(i);
    return std::nullopt;
}

} // namespace shuhai
