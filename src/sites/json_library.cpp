// simdjson opened on the first JSON page rather than at start-up. The library's inline
// code calls two of its functions; each is defined here, handing its call on to the
// library loaded then. The page kind reads its values without exceptions, which would
// reach the library's table of error messages, a variable: that is looked up here. A run that reads no JSON page thus
// never loads simdjson, nor the shared C++ runtime under it.
#include "sites/json_library.h"

#include <simdjson.h>

#include <dlfcn.h>

namespace {

using ActiveImplementation = simdjson::internal::atomic_ptr<const simdjson::implementation>& (*)();
using ToChars = char* (*)(char* first, const char* last, double value);

struct JsonFunctions {
    ActiveImplementation activeImplementation = nullptr;
    ToChars toChars = nullptr;
    const simdjson::internal::error_code_info* errorCodes = nullptr;
};

// The library's functions, looked up by their C++ names; nullptr when it cannot be opened.
const JsonFunctions* Json()
{
    static JsonFunctions table;
    static const JsonFunctions* const loaded = []() -> const JsonFunctions* {
        void* library = ::dlopen(SHUHAI_SIMDJSON_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        table.activeImplementation
            = reinterpret_cast<ActiveImplementation>(::dlsym(library, "_ZN8simdjson25get_active_implementationEv"));
        table.toChars = reinterpret_cast<ToChars>(::dlsym(library, "_ZN8simdjson8internal8to_charsEPcPKcd"));
        table.errorCodes = static_cast<const simdjson::internal::error_code_info*>(
            ::dlsym(library, "_ZN8simdjson8internal11error_codesE"));
        return table.activeImplementation && table.toChars && table.errorCodes ? &table : nullptr;
    }();
    return loaded;
}

} // namespace

namespace shuhai {

bool JsonLibraryLoaded()
{
    return Json() != nullptr;
}

const char* JsonErrorMessage(int error)
{
    return Json()->errorCodes[error].message;
}

} // namespace shuhai

namespace simdjson {

internal::atomic_ptr<const implementation>& get_active_implementation()
{
    return Json()->activeImplementation();
}

namespace internal {

char* to_chars(char* first, const char* last, double value)
{
    return Json()->toChars(first, last, value);
}

} // namespace internal
} // namespace simdjson
