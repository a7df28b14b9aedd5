// The Notify call of the desktop's notification service, through sd-bus.
#include "follow/bus_notifier.h"

#include <systemd/sd-bus.h>

namespace shuhai {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// A notification service answers at once; a stuck one must not hold a refresh.
constexpr uint64_t kCallTimeoutUsec = 2'000'000;

struct MessageDeleter {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

} // namespace

std::unique_ptr<BusNotifier> BusNotifier::Connect()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return nullptr;
    return std::unique_ptr<BusNotifier>(new BusNotifier(bus));
}

BusNotifier::BusNotifier(sd_bus* bus)
    : bus_(bus)
{
}

BusNotifier::~BusNotifier()
{
    sd_bus_flush_close_unref(bus_);
}

bool BusNotifier::Notify(std::string_view summary, std::string_view body, std::string* error)
{
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_, &raw, kService, kPath, kService, "Notify") < 0)
        return false;
    const Message call(raw);
    const std::string summaryText(summary);
    const std::string bodyText(body);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    if (sd_bus_message_append(
            call.get(), "susssasa{sv}i", "书海观潮台", 0u, "shuhai", summaryText.c_str(), bodyText.c_str(), 0, 0, -1)
        < 0)
        return false;
    sd_bus_error failure = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call(bus_, call.get(), kCallTimeoutUsec, &failure, &reply);
    const Message replied(reply);
    if (r < 0 && error != nullptr)
        *error = failure.message != nullptr ? failure.message : "no answer from the notification service";
    sd_bus_error_free(&failure);
    return r >= 0;
}

} // namespace shuhai
