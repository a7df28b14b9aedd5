// The history in the window: every list the window stores is recorded, and everything
// the window shows from the history is read, off the window's thread; each site page's book list gets a filter box and
// the markers of how it moved; the book-list popup finds a book across all lists and draws its rank over time; a list
// shown as "没有" offers its last good snapshot, read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/message_box.h"
#include "follow/follow_up.h"
#include "history/book.h"
#include "history/history.h"
#include "history/recorder.h"
#include "sites/site.h"

class QDialog;
class QTabWidget;
class QTimer;
class QWidget;

namespace shuhai::gui {

class FindPanel;
class ListBox;
class ListFilterProxy;
class MovementDelegate;
class RankChart;
class MovementLine;

class ListHistory final : public QObject {
    Q_OBJECT

public:
    // `dataRoot` is the window's data folder, `pages` the page control, `status` the line
    // under it; `messages` say what went wrong.
    ListHistory(std::string dataRoot, QTabWidget* pages, MovementLine* status, QWidget* window, MessageBox messages);
    ~ListHistory() override;

    // Puts the filter box above `book` and the markers on it; returns the widget that
    // holds both, for the page's splitter.
    QWidget* AddSitePage(const Site& site, ListBox* left, ListBox* book);

    // What records every list the window stores, on its own thread in the order of the saves.
    ListRecorder& recorder() { return recorder_; }

    // Starts the history's daily full check, now and every hour after: it runs on the
    // recorder's thread once no list and no read waits there, and only when it is due.
    void CheckWhenIdle();

    // Whether the book of an entry is followed, for the ★ of every book list.
    void SetFollowed(const std::function<bool(const BookFields& book)>& followed);

    // The popup's items for the book of `entry` (GBK bytes; empty when none is chosen).
    void FindBook(const BookFields& book);
    void ShowTrend(const BookFields& book);

signals:
    // A hit double-clicked in the find dialog: the site page, the row of its list and
    // the entry (GBK bytes) of the book as the snapshot held it.
    void BookChosen(int page, int row, const std::string& entry, const BookFields& book);
    // What recording a stored list said has reached the window (markers, message).
    void SnapshotTold();
    // A failed refresh of list `index` was recorded; the list's newest snapshot with
    // entries was taken at `lastGood` (seconds since the epoch).
    void FailureRecorded(const std::string& siteKey, int index, int64_t lastGood);
    // The events of followed books a recorded list brought, or what kept them back.
    void FollowedUp(const FollowUpReport& report);

private:
    struct Page {
        const Site* site;
        ListBox* left;
        ListBox* book;
        ListFilterProxy* filter;
        MovementDelegate* markers;
        std::optional<SnapshotInfo> lastGood; // offered while the list shows "没有"
        uint64_t refills = 0; // what was looked up for older rows is not offered
        // A recording told before its rows were shown (the window shows each list after
        // it is stored): its markers go to the rows of its save when they come.
        struct Told {
            uint64_t save;
            std::optional<Movement> movement;
        };
        std::optional<Told> early;
    };

    // Runs `read` on the history on the recorder's thread, after the lists stored before
    // it, so that neither a busy history nor its daily check holds the window; `done`
    // gets the result (empty when no list has been recorded yet), or what went wrong,
    // on the window's thread.
    template <typename Result>
    void ReadHistory(std::function<Result(const History&)> read, std::function<void(Result, const QString&)> done);
    void Recorded(
        const std::string& siteKey, int index, uint64_t save, const BookList& entries, const RecordStatus& status);
    void Refilled(size_t n);
    // A list shown from its stored file gets the fields of the snapshot that holds its
    // texts, once the history has been read.
    void TakeStoredFields(size_t n, uint64_t refill);
    void QueueCheck();
    void ShowStatus();
    void ShowLastGood();
    // Tells the user `text` once, after the handler under way, however many lists
    // say the same meanwhile.
    void Tell(const QString& text);
    void ShowUntold();
    void TellReadError(const QString& error);
    Page* PageOfSite(const std::string& siteKey);
    // The caption of the site with this key, UTF-8; the key itself for a site without a page.
    QString SiteCaption(const std::string& siteKey);
    Page* ShownPage();

    const std::string dataRoot_;
    QTabWidget* pages_;
    MovementLine* status_;
    QWidget* window_;
    MessageBox messages_;
    std::vector<Page> sitePages_;
    QDialog* findDialog_ = nullptr;
    FindPanel* findPanel_ = nullptr;
    QDialog* trendDialog_ = nullptr;
    RankChart* chart_ = nullptr;
    uint64_t trends_ = 0; // only the newest book asked for is drawn
    QTimer* checkTimer_ = nullptr;
    QStringList untold_;
    std::function<bool(const BookFields&)> followed_;
    QStringList showing_; // what the open message box says
    HistoryRecorder recorder_; // last: it stops before the rest goes
};

} // namespace shuhai::gui
