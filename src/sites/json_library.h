// simdjson, opened on the first JSON page rather than at start-up (json_library.cpp).
#pragma once

namespace shuhai {

// True once simdjson is loaded; false when it cannot be, when no JSON page can be read.
// Every use of simdjson comes after this has said true.
bool JsonLibraryLoaded();

// The library's own words for one of its error codes.
const char* JsonErrorMessage(int error);

} // namespace shuhai
