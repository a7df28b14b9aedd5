// A desktop notification of a followed book, clicked: the window opens the book's list
// and selects the book. The notification service is a fake one on a private bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMutex>
#include <QObject>
#include <QThread>

#include "app/follows_window.h"
#include "form_fixture.h"
#include "support/private_bus.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

constexpr int kXs520 = 6;
constexpr int kWx79 = 10;
constexpr int kList = 3;

// org.freedesktop.Notifications on its own connection and thread (the window asks the
// service synchronously for its interface): it keeps what it was told and can say that
// a notification was clicked, as a desktop's service does.
class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotifications(const std::string& address)
        : bus_(QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("fake-notifications")))
    {
        bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
        thread_.start();
        moveToThread(&thread_);
    }
    ~FakeNotifications() override
    {
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }

    bool registered() const { return registered_; }
    QString uniqueName() const { return bus_.baseService(); }
    QStringList bodies() const
    {
        const QMutexLocker lock(&mutex_);
        return bodies_;
    }

    // The user clicks notification `id`.
    void Click(uint id)
    {
        QDBusMessage clicked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        clicked << id << QStringLiteral("default");
        bus_.send(clicked);
    }

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
        const QVariantMap&, int)
    {
        const QMutexLocker lock(&mutex_);
        bodies_ << body;
        return static_cast<uint>(bodies_.size()) + 40; // ids the service chooses
    }

private:
    QDBusConnection bus_;
    bool registered_ = false;
    QThread thread_;
    mutable QMutex mutex_;
    QStringList bodies_;
};

class NotificationClickTest : public FormTest {
protected:
    std::string ListName() const { return SiteAt(kXs520).lists.at(kList); }

    PrivateBus bus; // before the window, whose session bus it is
};

TEST_F(NotificationClickTest, OpensTheListOfTheClickedEventWithItsBookSelected)
{
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon gave no address";
    FakeNotifications service(bus.address());
    ASSERT_TRUE(service.registered());
    // The process has one session bus, opened on first use: a run of many tests in one
    // process may have opened it before this test's bus existed (ctest runs each alone).
    QDBusConnectionInterface* session = QDBusConnection::sessionBus().interface();
    if (session == nullptr
        || session->serviceOwner(QStringLiteral("org.freedesktop.Notifications")).value() != service.uniqueName())
        GTEST_SKIP() << "the session bus of this process was opened before the test's own";
    MakeForm();
    const std::string stored = G("『甲书』   作者:【张】") + "\r\n" + G("『乙书』   作者:【李】") + "\r\n"
        + G("『丙书』   作者:【王】") + "\r\n";
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, kList), stored);
    ShowPage(kWx79);

    // Two events, so that the click must pick the right one.
    FollowUpReport report;
    for (const char* title : { "乙书", "丙书" }) {
        ListEvent event { .time = 1, .siteKey = "xs520", .listName = ListName(), .event = {} };
        event.event.entry
            = G(std::string("『") + title + "』   作者:【" + (title == std::string("乙书") ? "李" : "王") + "】");
        event.event.book = BookFields { .title = G(title), .author = {} };
        report.events.push_back({ event, std::string(title) + " 上榜" });
    }
    form->findChild<gui::FollowsWindow*>()->Told(report);
    ASSERT_TRUE(WaitUntil([&] { return service.bodies().size() == 2; })) << "no notification reached the service";
    EXPECT_EQ(service.bodies(), (QStringList { QStringLiteral("乙书 上榜"), QStringLiteral("丙书 上榜") }));
    // The window learns each notification's id from the service's answer, which a busy
    // machine may deliver after a click sent at once: a real click comes long after.
    auto* follows = form->findChild<gui::FollowsWindow*>();
    ASSERT_TRUE(WaitUntil([&] { return follows->findChildren<QDBusPendingCallWatcher*>().isEmpty(); }))
        << "the service's answers never reached the window";

    service.Click(42); // the second notification
    ASSERT_TRUE(WaitUntil([&] { return form->pages->currentIndex() == kXs520; })) << "the click opened nothing";
    EXPECT_EQ(form->LeftList(kXs520)->SelectedRow(), kList);
    ASSERT_TRUE(WaitUntil([&] { return form->BookList(kXs520)->SelectedRow() == 2; }));
    EXPECT_EQ(form->BookList(kXs520)->SelectedItem(), G("『丙书』   作者:【王】"));
    // A click on a notification this window did not send is passed over; the signals
    // come in order, so the first event's click is handled after it.
    ShowPage(kWx79);
    service.Click(7);
    service.Click(41);
    ASSERT_TRUE(WaitUntil([&] { return form->pages->currentIndex() == kXs520; }));
    EXPECT_EQ(form->BookList(kXs520)->SelectedRow(), 1);
}

} // namespace
} // namespace shuhai::testing

#include "notification_click_test.moc"
