// libsystemd opened on the first notification rather than at start-up: the sd-bus
// functions the notifier calls, each handing its call on to the library loaded then. A
// verb that sends no notification thus never loads libsystemd nor the libraries under it.
#include <cerrno>
#include <cstdarg>

#include <systemd/sd-bus.h>

#include "scan/shared_library.h"

namespace {

// Every sd-bus function the program calls; a new call needs its line here. The variadic
// sd_bus_message_append hands its arguments on through sd_bus_message_appendv.
#define SHUHAI_BUS_FUNCTIONS(F)                                                                                        \
    F(sd_bus_open_user)                                                                                                \
    F(sd_bus_flush_close_unref)                                                                                        \
    F(sd_bus_message_new_method_call)                                                                                  \
    F(sd_bus_message_appendv)                                                                                          \
    F(sd_bus_message_unref)                                                                                            \
    F(sd_bus_call)                                                                                                     \
    F(sd_bus_error_free)

SHUHAI_LIBRARY_TABLE(BusFunctions, SHUHAI_BUS_FUNCTIONS);

// The library's functions, or nullptr when libsystemd cannot be opened; then there is
// no bus to connect to.
SHUHAI_LIBRARY_LOADER(Bus, BusFunctions, "libsystemd.so.0", SHUHAI_BUS_FUNCTIONS, [](void*) { return true; })

} // namespace

int sd_bus_open_user(sd_bus** bus)
{
    const BusFunctions* library = Bus();
    return library ? library->sd_bus_open_user(bus) : -ENOSYS;
}

sd_bus* sd_bus_flush_close_unref(sd_bus* bus)
{
    const BusFunctions* library = Bus();
    return library ? library->sd_bus_flush_close_unref(bus) : nullptr;
}

int sd_bus_message_new_method_call(sd_bus* bus, sd_bus_message** m, const char* destination, const char* path,
    const char* interface, const char* member)
{
    const BusFunctions* library = Bus();
    return library ? library->sd_bus_message_new_method_call(bus, m, destination, path, interface, member) : -ENOSYS;
}

int sd_bus_message_append(sd_bus_message* m, const char* types, ...)
{
    const BusFunctions* library = Bus();
    if (!library)
        return -ENOSYS;
    va_list arguments;
    va_start(arguments, types);
    const int r = library->sd_bus_message_appendv(m, types, arguments);
    va_end(arguments);
    return r;
}

sd_bus_message* sd_bus_message_unref(sd_bus_message* m)
{
    const BusFunctions* library = Bus();
    return library ? library->sd_bus_message_unref(m) : nullptr;
}

int sd_bus_call(sd_bus* bus, sd_bus_message* m, uint64_t usec, sd_bus_error* ret_error, sd_bus_message** reply)
{
    const BusFunctions* library = Bus();
    return library ? library->sd_bus_call(bus, m, usec, ret_error, reply) : -ENOSYS;
}

void sd_bus_error_free(sd_bus_error* e)
{
    if (const BusFunctions* library = Bus())
        library->sd_bus_error_free(e);
}
