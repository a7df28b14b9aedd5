// Followed books in the window: the popup's "关注此书"/"取消关注", the ★ of their rows,
// the "关注" dialog with where each stands and the "动态" of recorded events, and the
// desktop notifications of new events.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/message_box.h"
#include "follow/follow_up.h"
#include "follow/follows.h"
#include "history/book.h"

class QDialog;
class QListWidget;
class QWidget;

namespace shuhai {
struct SiteRegistry;
}

namespace shuhai::gui {

class FollowsWindow final : public QObject {
    Q_OBJECT

public:
    // `dataRoot` is the window's data folder; `sites`, the window's, outlive this;
    // `messages` say what went wrong.
    FollowsWindow(std::string dataRoot, const SiteRegistry& sites, QWidget* window, MessageBox messages);

    // Reads follows.toml anew; a file that cannot be read is said in a message box.
    void Reload();
    // True when a follow names `book`.
    bool IsFollowed(const BookFields& book) const;
    // "关注此书", or "取消关注" for a followed book.
    QString ToggleCaption(const BookFields& book) const;
    // Follows `book`, or stops following it; throws FileError.
    void Toggle(const BookFields& book);
    // Opens the "关注" dialog, filled from the follows and the history.
    void ShowDialog();
    QDialog* dialog() const { return dialog_; }

    // Shows each event as a desktop notification; without a notification service they
    // are only in the "动态" list.
    void Told(const FollowUpReport& report);

signals:
    void FollowsChanged();
    // A notification was clicked: open the list with the book selected.
    void ListWanted(
        const std::string& siteKey, const std::string& listName, const std::string& entry, const BookFields& book);

private slots:
    void ActionInvoked(uint id, const QString& action);

private:
    void Fill();

    // The site's caption, or the key of a site no longer loaded.
    QString SiteCaption(const std::string& siteKey) const;

    const std::string dataRoot_;
    const SiteRegistry& sites_;
    QWidget* window_;
    MessageBox messages_;
    std::vector<Follow> follows_;
    FollowMatcher matcher_ { {} };
    QDialog* dialog_ = nullptr;
    QListWidget* followList_ = nullptr;
    QListWidget* eventList_ = nullptr;
    std::map<uint, ListEvent> notified_; // notification id to its event, for a click
    std::set<std::string> said_; // the problems told already
};

} // namespace shuhai::gui
