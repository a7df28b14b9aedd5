// The window's follows, their dialog and their notifications.
#include "app/follows_window.h"

#include <filesystem>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/message_box.h"
#include "follow/events.h"
#include "follow/standings.h"
#include "history/book.h"
#include "history/event_log.h"
#include "history/history_chinese.h"
#include "scan/encoding.h"
#include "sites/site_table.h"

namespace shuhai::gui {
namespace {

// Keeps the follows in memory, matches and toggles books against them, fills their dialog, and
// turns the events of a refresh into desktop notifications. follows_ is read from and saved to a
// file under the data root, and matcher_ is built from it, so a change to the one calls for
// rebuilding the other before FollowsChanged goes out. Told sends notifications over D-Bus and
// files each event under the id that the service answers with; ActionInvoked looks that id up and
// asks for the event's list with ListWanted.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The follow of a book: its title and its author, when it has one.
Follow FollowOf(const BookFields& fields)
{
    // Book fields are GBK while follows hold UTF-8, so both parts are converted. A missing author
    // stays absent rather than becoming an empty name.
    return BookFollow(GbkToUtf8(fields.title),
        fields.author ? std::optional(GbkToUtf8(*fields.author)) : std::optional<std::string>());
}

} // namespace

FollowsWindow::FollowsWindow(std::string dataRoot, const SiteRegistry& sites, QWidget* window, MessageBox messages)
    : QObject(window)
    , dataRoot_(std::move(dataRoot))
    , sites_(sites)
    , window_(window)
    , messages_(std::move(messages))
{
    // Connected by name at run time: the slot's parameters must keep matching the signal's, an
    // unsigned id and a string, or the connection fails without a compile error.
    QDBusConnection::sessionBus().connect(
        kService, kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
}

QString FollowsWindow::SiteCaption(const std::string& siteKey) const
{
    const Site* site = sites_.Find(siteKey);
    // A history or event may name a site that the registry does not know; its key then serves as
    // the caption.
    return site != nullptr ? Utf8(GbkToUtf8(site->caption)) : Utf8(siteKey);
}

void FollowsWindow::Reload()
{
    try {
        follows_ = LoadFollows(FollowsFilePath(dataRoot_));
    } catch (const FollowError& e) {
        follows_.clear();
        messages_.Show(window_, QStringLiteral("关注列表无法读取：") + Utf8(e.what()));
    }
    // Rebuilt on both paths, so after a failed read the matcher is as empty as follows_.
    matcher_ = FollowMatcher(follows_);
    emit FollowsChanged();
}

bool FollowsWindow::IsFollowed(const BookFields& book) const
{
    return matcher_.MatchesBook(book);
}

QString FollowsWindow::ToggleCaption(const BookFields& book) const
{
    return IsFollowed(book) ? QStringLiteral("取消关注") : QStringLiteral("关注此书");
}

void FollowsWindow::Toggle(const BookFields& book)
{
    Reload(); // shuhai-cli may have changed the file meanwhile
    // A row without a title cannot be followed; the reload above has still taken place.
    if (book.title.empty())
        return;
    if (IsFollowed(book)) {
        // Every book follow naming this book goes; a keyword stays, and may still mark it.
        const std::string title = GbkToUtf8(book.title);
        const std::optional<std::string> author
            = book.author ? std::optional(GbkToUtf8(*book.author)) : std::optional<std::string>();
        // For book A by X, the follow of A without an author and the one of A by X both go, while
        // A by Y stays. Comparison is on UTF-8 text, hence the conversions above.
        std::erase_if(follows_,
            [&](const Follow& f) { return !f.isKeyword() && f.title == title && (!f.author || f.author == author); });
    } else {
        follows_.push_back(FollowOf(book));
    }
    SaveFollows(FollowsFilePath(dataRoot_), follows_);
    matcher_ = FollowMatcher(follows_);
    emit FollowsChanged();
    // A hidden dialog is left alone, as ShowDialog fills it anew before showing it.
    if (dialog_ != nullptr && dialog_->isVisible())
        Fill();
}

void FollowsWindow::ShowDialog()
{
    Reload();
    // Built on the first call and kept, with window_ as its parent; later calls reuse the widgets
    // and just refill them.
    if (dialog_ == nullptr) {
        dialog_ = new QDialog(window_);
        dialog_->setObjectName(QStringLiteral("FollowDialog"));
        dialog_->setWindowTitle(QStringLiteral("关注"));
        auto* layout = new QVBoxLayout(dialog_);
        followList_ = new QListWidget(dialog_);
        followList_->setObjectName(QStringLiteral("FollowList"));
        eventList_ = new QListWidget(dialog_);
        eventList_->setObjectName(QStringLiteral("EventList"));
        layout->addWidget(new QLabel(QStringLiteral("关注的书"), dialog_));
        layout->addWidget(followList_);
        layout->addWidget(new QLabel(QStringLiteral("动态"), dialog_));
        layout->addWidget(eventList_);
        dialog_->resize(640, 480);
    }
    Fill();
    dialog_->show();
    dialog_->raise();
}

void FollowsWindow::Fill()
{
    followList_->clear();
    eventList_->clear();
    std::optional<History> history;
    try {
        // A history file that does not exist is no error: history stays empty, and the follows are
        // listed as standing nowhere. The dialog only reads, so it asks for read access.
        if (std::filesystem::exists(HistoryFilePath(dataRoot_)))
            history.emplace(HistoryFilePath(dataRoot_), SystemClock, History::kBusyTimeoutMs, HistoryAccess::Read);
    } catch (const std::exception& e) {
        // The failure takes a line in the event list instead of a message box, and the follows
        // below are still listed.
        eventList_->addItem(QStringLiteral("历史记录无法读取：") + Utf8(HistoryTextInChinese(e.what())));
    }
    std::optional<StandingFinder> standings;
    // The finder works on the opened history, so there is none without it, and the loop below
    // falls back to an empty list of standings.
    if (history)
        standings.emplace(*history);
    for (const Follow& follow : follows_) {
        followList_->addItem(Utf8(FollowText(follow)));
        const std::vector<Standing> where = standings ? standings->Of(follow) : std::vector<Standing> {};
        if (where.empty())
            followList_->addItem(QStringLiteral("    不在任何榜单上"));
        for (const Standing& s : where) {
            followList_->addItem(QStringLiteral("    %1 · %2  第 %3 名  %4")
                                     .arg(SiteCaption(s.siteKey), Utf8(GbkToUtf8(s.listName)))
                                     .arg(s.rank)
                                     .arg(Utf8(s.marker)));
        }
    }
    // Events come from the same history; without it the list stays empty or holds just the error
    // line added above.
    if (!history)
        return;
    const std::vector<ListEvent> events = EventsSince(*history, 0);
    // Walked from the back, so the last event returned stands at the top.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const std::string text = EventText(it->event, SiteCaption(it->siteKey).toStdString(), GbkToUtf8(it->listName));
        eventList_->addItem(Utf8(FormatTime(it->time)) + QStringLiteral("  ") + Utf8(text));
    }
}

void FollowsWindow::Told(const FollowUpReport& report)
{
    for (const std::string& problem : report.problems) {
        // Said once: every list of a batch would meet the same.
        if (said_.insert(problem).second)
            messages_.Show(window_, QStringLiteral("关注：") + Utf8(problem));
    }
    QDBusInterface notifications(kService, kPath, kService, QDBusConnection::sessionBus());
    for (const ToldEvent& told : report.events) {
        if (!notifications.isValid())
            break; // no notification service: the events are in the 动态 list all the same
        // Argument types must match the Notify signature exactly, hence 0u and the explicitly
        // typed list and map. The 0 replaces no earlier notification, and -1 leaves the expiry to
        // the service. Actions go in pairs of key and label, and "default" is the one usually
        // invoked by clicking the notification itself.
        const QDBusPendingCall call = notifications.asyncCall(QStringLiteral("Notify"), QStringLiteral("书海观潮台"),
            0u, QStringLiteral("shuhai"), QStringLiteral("书海观潮台"), Utf8(told.text),
            QStringList { QStringLiteral("default"), QStringLiteral("打开榜单") }, QVariantMap {}, -1);
        // The reply is awaited without blocking the window. As a child of this object the watcher
        // goes with it, so no reply reaches a destroyed FollowsWindow.
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, event = told.event](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                // An error reply carries no id, so nothing is filed and no later action can lead
                // to this event.
                if (reply.isValid())
                    notified_[reply.value()] = event;
                done->deleteLater();
            });
    }
    // An open dialog is refilled, so that it also shows what the refresh has just recorded.
    if (dialog_ != nullptr && dialog_->isVisible())
        Fill();
}

void FollowsWindow::ActionInvoked(uint id, const QString&)
{
    const auto it = notified_.find(id);
    // The signal can also concern another program's notification, so an id not filed by Told is
    // ignored.
    if (it == notified_.end())
        return;
    emit ListWanted(it->second.siteKey, it->second.listName, it->second.event.entry, it->second.event.book);
}

} // namespace shuhai::gui
