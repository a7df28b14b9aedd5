// Events handed on: to the reader's NotifyCommand, and to a desktop notification service
// on a private session bus.
#include <poll.h>
#include <sys/stat.h>

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "follow/bus_notifier.h"
#include "follow/notify_command.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

// Everything written into the FIFO until its writer closes it. The wait is for the
// writer; the time-out only keeps a broken command from hanging the test.
std::string ReadFifo(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    std::string text;
    bool opened = false;
    for (;;) {
        pollfd wait { fd, POLLIN, 0 };
        if (::poll(&wait, 1, 30'000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            opened = true;
        } else if (n == 0 && opened) {
            break;
        }
    }
    ::close(fd);
    return text;
}

TEST(NotifyCommand, TextIsOneArgumentInPlaceOfPercentSOrLast)
{
    const testing::TempDir dir;
    const std::string fifo = dir.root() + "told";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = "『斗破苍穹』上升 3 名：小说520 · 总榜 $HOME \"q\" 'a' ; rm";
    const std::string print = "/bin/sh -c 'printf \"[%%s]\" \"$@\" > " + fifo + "' sh";

    RunNotifyCommand(print + " --text=%s end", text);
    EXPECT_EQ(ReadFifo(fifo), "[--text=" + text + "][end]");
    RunNotifyCommand(print + " first", text);
    EXPECT_EQ(ReadFifo(fifo), "[first][" + text + "]");
    EXPECT_NO_THROW(RunNotifyCommand("", text));
}

// A notification service that answers one Notify call and keeps what it was told.
class FakeNotifications {
public:
    FakeNotifications()
    {
        sd_bus_open_user(&bus_);
        sd_bus_add_object_vtable(
            bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", kVtable, this);
        sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0);
    }
    ~FakeNotifications() { sd_bus_flush_close_unref(bus_); }

    // Serves the bus until one notification came.
    void ServeOne()
    {
        while (told_.empty()) {
            if (sd_bus_process(bus_, nullptr) > 0)
                continue;
            sd_bus_wait(bus_, UINT64_MAX);
        }
    }
    const std::string& told() const { return told_; }

private:
    static int Notify(sd_bus_message* m, void* self, sd_bus_error*)
    {
        const char* app = nullptr;
        uint32_t replaces = 0;
        const char* icon = nullptr;
        const char* summary = nullptr;
        const char* body = nullptr;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        static_cast<FakeNotifications*>(self)->told_ = std::string(app) + "|" + summary + "|" + body;
        return sd_bus_reply_method_return(m, "u", 1u);
    }
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeNotifications::Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    std::string told_;
};

TEST(BusNotifier, NotifiesTheSessionBusService)
{
    const testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon gave no address";
    FakeNotifications service;
    std::thread serving([&] { service.ServeOne(); });
    const auto notifier = BusNotifier::Connect();
    ASSERT_TRUE(notifier);
    std::string error;
    EXPECT_TRUE(notifier->Notify("书海观潮台", "『斗破苍穹』新上榜：小说520 · 总榜 第 3 名", &error)) << error;
    serving.join();
    EXPECT_EQ(service.told(), "书海观潮台|书海观潮台|『斗破苍穹』新上榜：小说520 · 总榜 第 3 名");
}

TEST(BusNotifier, WithoutAServiceSaysSoAndNothingFails)
{
    const testing::PrivateBus bus;
    const auto notifier = BusNotifier::Connect();
    ASSERT_TRUE(notifier);
    std::string error;
    EXPECT_FALSE(notifier->Notify("书海观潮台", "text", &error));
    EXPECT_NE(error, "");
}

TEST(BusNotifier, NoBusNoNotifier)
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_FALSE(BusNotifier::Connect() && BusNotifier::Connect()->Notify("a", "b"));
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace shuhai
