// Desktop notifications over the session bus (org.freedesktop.Notifications), for
// shuhai-cli; the window sends its own through Qt.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sd_bus;

namespace shuhai {

class BusNotifier {
public:
    // The session bus that DBUS_SESSION_BUS_ADDRESS (or the user's runtime folder) names;
    // none when there is none. Never starts a bus.
    static std::unique_ptr<BusNotifier> Connect();
    ~BusNotifier();
    BusNotifier(const BusNotifier&) = delete;
    BusNotifier& operator=(const BusNotifier&) = delete;

    // Shows one notification; false, with `error` saying why, when no notification
    // service answers or it refuses.
    bool Notify(std::string_view summary, std::string_view body, std::string* error = nullptr);

private:
    explicit BusNotifier(sd_bus* bus);
    sd_bus* bus_;
};

} // namespace shuhai
