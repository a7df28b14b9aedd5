// A C library opened with dlopen on its first use instead of at start-up, so that a run
// that never needs it never loads it nor the libraries under it.
#pragma once

#include <dlfcn.h>

// One member a function of the list, typed as the library's own header declares it.
#define SHUHAI_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define SHUHAI_LIBRARY_LOOKUP(name)                                                                                    \
    table.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                                         \
    complete = complete && table.name != nullptr;

// A struct `Table` with a pointer for each function FUNCTIONS(F) lists.
#define SHUHAI_LIBRARY_TABLE(Table, FUNCTIONS)                                                                         \
    struct Table {                                                                                                     \
        FUNCTIONS(SHUHAI_LIBRARY_POINTER)                                                                              \
    }

// `Loader()`: the table of `soname`'s functions, filled on the first call (thread-safe: a function's
// static), or nullptr when the library or one of its functions is missing. `Extra`
// (a lambda over the handle, true when it found what it looks for) looks up anything
// beyond the functions, such as a variable.
#define SHUHAI_LIBRARY_LOADER(Loader, Table, soname, FUNCTIONS, Extra)                                                 \
    const Table* Loader()                                                                                              \
    {                                                                                                                  \
        static Table table;                                                                                            \
        static const Table* const loaded = []() -> const Table* {                                                      \
            void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);                                                   \
            if (library == nullptr)                                                                                    \
                return nullptr;                                                                                        \
            bool complete = true;                                                                                      \
            FUNCTIONS(SHUHAI_LIBRARY_LOOKUP)                                                                           \
            return complete && (Extra)(library) ? &table : nullptr;                                                    \
        }();                                                                                                           \
        return loaded;                                                                                                 \
    }
