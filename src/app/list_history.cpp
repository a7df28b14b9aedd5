// The history in the window: recording, markers, filter, find, trend and last good list.
#include "app/list_history.h"

#include <algorithm>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/controls.h"
#include "app/find_panel.h"
#include "app/list_filter.h"
#include "app/message_box.h"
#include "app/movement_delegate.h"
#include "app/movement_line.h"
#include "app/rank_chart.h"
#include "history/book.h"
#include "history/history_chinese.h"
#include "scan/encoding.h"

namespace shuhai::gui {
namespace {

// Takes GBK bytes, as the site and list names are held here, and makes text for the screen. Keys
// and names are compared and looked up as the raw bytes, so convert only where something is
// displayed.
QString Shown(const std::string& gbk)
{
    return QString::fromStdString(GbkToUtf8(gbk));
}

// What the history says, as the window says it.
QString Chinese(std::string_view text)
{
    return QString::fromStdString(HistoryTextInChinese(text));
}

// True for exactly one entry equal to the placeholder. An empty list is not "none", and neither is
// a list of two entries that has the placeholder among them.
bool IsNone(const BookList& entries)
{
    return entries.size() == 1 && entries[0] == kNoneEntry;
}

// The window owns the dialog and the dialog owns `content`, so callers keep plain pointers to
// both. The dialog comes back still hidden. Its layout is always a QVBoxLayout, which ShowLastGood
// relies on when it casts the layout to put a caption above the content.
QDialog* SmallDialog(QWidget* window, const char* name, const QString& title, QWidget* content)
{
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    content->setParent(dialog);
    layout->addWidget(content);
    return dialog;
}

// The find and trend dialogs are kept between uses and may already be open behind the window. For
// those show() changes nothing, and raising and activating is what brings them forward.
void Present(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

ListHistory::ListHistory(
    std::string dataRoot, QTabWidget* pages, MovementLine* status, QWidget* window, MessageBox messages)
    : QObject(window)
    , dataRoot_(std::move(dataRoot))
    , pages_(pages)
    , status_(status)
    , window_(window)
    , messages_(std::move(messages))
    , recorder_(
          [this](const StoredList& list, uint64_t save, const RecordStatus& recorded) {
              // Recorded on the recorder's thread, and followed up there: the events of
              // followed books and the list's feed. What the window shows changes on its own.
              FollowUpReport followed;
              // A list that was not recorded leaves the report empty, so FollowedUp stays silent
              // for it, while Recorded below still gets its status and message.
              if (recorded.recorded)
                  followed = FollowUp(dataRoot_, { { &list.site, list.index } }, FollowUpOptions {});
              // Page state and widgets belong to the window's thread and have no lock, so the
              // callback touches neither. It posts copies of the key, the entries and the status,
              // because its reference parameters may be gone by the time the posted call runs.
              QMetaObject::invokeMethod(
                  this,
                  [this, key = list.site.key, index = list.index, save, entries = list.entries, recorded,
                      followed = std::move(followed)] {
                      Recorded(key, index, save, entries, recorded);
                      if (!followed.events.empty() || !followed.problems.empty())
                          emit FollowedUp(followed);
                  },
                  Qt::QueuedConnection);
          },
          RecordOn::OwnThread)
{
    connect(pages_, &QTabWidget::currentChanged, this, &ListHistory::ShowStatus);
    connect(status_, &MovementLine::LastGoodWanted, this, [this] {
        // An exception must not travel out of a slot into Qt's event loop, so it ends here as a
        // message.
        try {
            ShowLastGood();
        } catch (const std::exception& e) {
            messages_.Show(window_, Chinese(e.what()));
        }
    });
}

// The recorder goes first, then the other members, then the QObject base. Posted calls that have
// not run yet are dropped with the object, so none of them meets destroyed pages.
ListHistory::~ListHistory() = default;

// `site` is kept by address and must outlive this object. The returned holder has no parent yet:
// the caller has to place it in a widget that owns it.
QWidget* ListHistory::AddSitePage(const Site& site, ListBox* left, ListBox* book)
{
    auto* holder = new QWidget;
    auto* filter = new ListFilterProxy(book);
    book->ShowThrough(filter);
    auto* box = new ListFilterBox(filter, holder);
    auto* markers = new MovementDelegate(book->Items(), book);
    // The predicate may not be set yet. SetFollowed later goes through all pages, so pages and
    // predicate can come in either order.
    markers->SetFollowed(followed_);
    book->setItemDelegate(markers);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(box);
    layout->addWidget(book, 1);

    // The handlers capture the page's index, not its address: adding another page can move the
    // vector's elements. The first page gets 0, the next 1, and pages are never removed, so an
    // index stays right.
    const size_t n = sitePages_.size();
    sitePages_.push_back(Page { &site, left, book, filter, markers, std::nullopt, 0, std::nullopt });
    // After the markers have cleared themselves: the offer belongs to the rows too.
    connect(book->Items(), &QAbstractItemModel::modelReset, this, [this, n] { Refilled(n); });
    connect(markers, &MovementDelegate::MovementChanged, this, &ListHistory::ShowStatus);
    // The markers arrive after the rows were painted: the rows are painted again with them.
    connect(markers, &MovementDelegate::MovementChanged, book->viewport(), qOverload<>(&QWidget::update));
    // So do fields found for the rows, which may name followed books.
    connect(book->Items(), &EntryListModel::fieldsChanged, book->viewport(), qOverload<>(&QWidget::update));
    return holder;
}

void ListHistory::CheckWhenIdle()
{
    // A second call finds the timer running and leaves its rhythm alone; it only queues one more
    // check at once.
    if (!checkTimer_) {
        checkTimer_ = new QTimer(this);
        checkTimer_->setInterval(std::chrono::hours(1));
        connect(checkTimer_, &QTimer::timeout, this, &ListHistory::QueueCheck);
        checkTimer_->start();
    }
    QueueCheck();
}

void ListHistory::QueueCheck()
{
    // The task runs off the window's thread, so the notice is posted back: Tell works on unlocked
    // lists and leads to a message box.
    recorder_.WhenIdle([this, dataRoot = dataRoot_] {
        try {
            const IntegrityReport report = CheckHistory(dataRoot, CheckWhen::WhenDue);
            if (report.notice.empty())
                return;
            QMetaObject::invokeMethod(
                this, [this, notice = Chinese(report.notice)] { Tell(notice); }, Qt::QueuedConnection);
        } catch (...) {
            // No memory for the notice: the next check or the next recording says it.
        }
    });
}

// `read` runs on the recorder's thread and `done` on the window's, so `read` must capture copies,
// never a page or a widget. The inner try turns a failed read into `error`; the outer one covers
// building and posting the answer. If that fails, `done` is not called at all, so callers must not
// depend on being answered.
template <typename Result>
void ListHistory::ReadHistory(
    std::function<Result(const History&)> read, std::function<void(Result, const QString&)> done)
{
    recorder_.Read([this, dataRoot = dataRoot_, read = std::move(read), done = std::move(done)] {
        try {
            // Value-initialized, since `read` may never be called: `done` then gets an empty
            // optional, vector or pair.
            Result result {};
            QString notice, error;
            try {
                // The qualification is needed: inside this member the bare name would find the
                // member template itself.
                const HistoryRead found
                    = shuhai::ReadHistory(dataRoot, [&](const History& history) { result = read(history); });
                notice = Chinese(found.notice);
            } catch (const std::exception& e) {
                error = Chinese(e.what());
            }
            QMetaObject::invokeMethod(
                this,
                [this, result = std::move(result), notice, error, done] {
                    // Tell only queues the text, so `done` has finished before the box opens.
                    if (!notice.isEmpty())
                        Tell(notice);
                    done(result, error);
                },
                Qt::QueuedConnection);
        } catch (...) {
            // No memory for the answer: nothing is shown, as if nothing were found.
        }
    });
}

void ListHistory::SetFollowed(const std::function<bool(const BookFields& book)>& followed)
{
    // Kept for the pages AddSitePage adds later.
    followed_ = followed;
    for (Page& page : sitePages_)
        page.markers->SetFollowed(followed);
}

// Runs on the window's thread once for each recording, successful or not. Say save 7 was recorded.
// If the book list shows save 7, it gets the markers now. If it still shows save 6 but this list's
// row is selected, they wait in `early`. If another row is selected, they are dropped.
void ListHistory::Recorded(
    const std::string& siteKey, int index, uint64_t save, const BookList& entries, const RecordStatus& status)
{
    if (!status.message.empty())
        Tell(Chinese(status.message));
    // Only the rows of the save recorded get the markers, not a list shown since, even
    // one with the same texts.
    if (Page* page = PageOfSite(siteKey)) {
        if (page->book->Items()->Save() == save) {
            page->markers->SetMovement(status.movement);
            ShowStatus();
        } else if (page->left->SelectedRow() == index) {
            // Replaces markers still waiting from an earlier save.
            page->early = Page::Told { save, status.movement };
        }
    }
    // Depends on the recorded entries, not on what is on screen, so a failure of a list in a
    // hidden page is signalled too.
    if (status.recorded && status.lastGoodTime && IsNone(entries))
        emit FailureRecorded(siteKey, index, *status.lastGoodTime);
    emit SnapshotTold();
}

// Called after every reset of the page's book rows. It withdraws the old offer, hands over markers
// that came early, and then looks up what the new rows lack: a last good snapshot for "没有", or
// else the stored fields.
void ListHistory::Refilled(size_t n)
{
    Page& page = sitePages_[n];
    page.lastGood.reset();
    // Early markers for another save stay where they are. With save 7 waiting, a refill showing
    // save 6 leaves them for the refill that shows 7.
    if (page.early && page.book->Items()->Save() == page.early->save) {
        page.markers->SetMovement(page.early->movement);
        page.early.reset();
    }
    // Ties the answer to these rows. If this refill is number 5 and the list is filled again
    // before the history answers, the counter stands at 6 and the answer for 5 is thrown away.
    const uint64_t refill = ++page.refills;
    // Without a selected row there is no list name to look up, so nothing is read.
    if (IsNone(page.book->Items()->Entries()) && page.left->SelectedRow() >= 0) {
        ReadHistory<std::optional<SnapshotInfo>>([key = page.site->key, name = page.left->SelectedItem()](
                                                     const History& history) { return history.LastGood(key, name); },
            [this, n, refill](std::optional<SnapshotInfo> found, const QString&) {
                // A history that cannot be read has nothing to offer; recording says why.
                Page& page = sitePages_[n];
                if (page.refills != refill)
                    return; // the list has changed meanwhile
                page.lastGood = std::move(found);
                ShowStatus();
            });
    } else if (!page.book->Items()->Fields().Cover(page.book->Items()->Entries()) && page.left->SelectedRow() >= 0) {
        TakeStoredFields(n, refill);
    }
    // Updates the line at once, so it does not keep the previous list's text while the read waits
    // its turn.
    ShowStatus();
}

void ListHistory::TakeStoredFields(size_t n, uint64_t refill)
{
    const Page& page = sitePages_[n];
    // The name and texts are taken here, on the window's thread, because the selection may have
    // moved on when the read runs.
    ReadHistory<std::optional<EntryFields>>(
        [key = page.site->key, name = page.left->SelectedItem(), texts = page.book->Items()->SharedEntries()](
            const History& history) { return history.FieldsOfTexts(key, name, *texts); },
        [this, n, refill](std::optional<EntryFields> found, const QString&) {
            // Without them (no such snapshot, a history that cannot be read) the fields
            // stay those the texts show.
            Page& page = sitePages_[n];
            // The fields match these texts only, so they must not land on rows filled in since.
            if (page.refills == refill && found)
                page.book->Items()->SetFields(std::move(*found));
        });
}

// Draws the line for the page now in front, whichever page caused the call. An offer of the last
// good list takes the place of the movement summary. Each branch also empties the other part, so
// neither outlives its list.
void ListHistory::ShowStatus()
{
    const Page* page = ShownPage();
    if (!page) {
        status_->Clear();
    } else if (page->lastGood) {
        status_->ShowSummary(QString(), QString());
        status_->OfferLastGood(QString::fromStdString(FormatTime(page->lastGood->time)));
    } else {
        status_->ShowSummary(page->markers->Summary(), page->markers->DroppedText());
        status_->OfferLastGood(QString());
    }
}

// Opens the dialog at once with a "searching" caption and fills it when the snapshot arrives. Each
// call makes a new dialog that deletes itself on closing, unlike the find and trend dialogs.
void ListHistory::ShowLastGood()
{
    const Page* page = ShownPage();
    if (!page || !page->lastGood)
        return;
    auto* list = new ListBox;
    list->setObjectName(QStringLiteral("LastGoodList"));
    QDialog* dialog = SmallDialog(window_, "LastGoodDialog", QStringLiteral("上次成功的榜单"), list);
    const QString about = QStringLiteral("%1 · %2 · %3")
                              .arg(Shown(page->site->caption), Shown(page->left->SelectedItem()),
                                  QString::fromStdString(FormatTime(page->lastGood->time)));
    auto* caption = new QLabel(about + QStringLiteral("（查找中…）"), dialog);
    caption->setObjectName(QStringLiteral("LastGoodCaption"));
    static_cast<QVBoxLayout*>(dialog->layout())->insertWidget(0, caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(window_->width() * 3 / 4, window_->height() * 3 / 4);
    Present(dialog);
    using Snapshot = std::pair<BookList, EntryFields>;
    // Only the snapshot's id goes along: a refill may reset `lastGood` meanwhile, and the dialog
    // still gets the snapshot it was opened for.
    ReadHistory<Snapshot>(
        [id = page->lastGood->id](const History& history) {
            Snapshot snapshot;
            snapshot.first = history.Entries(id, &snapshot.second);
            return snapshot;
        },
        [this, dialog = QPointer(dialog), list, caption, about](Snapshot snapshot, const QString& error) {
            // `list` and `caption` are children of the dialog, so this one check covers all three
            // pointers.
            if (!dialog)
                return; // closed meanwhile
            if (!error.isEmpty()) {
                dialog->close();
                TellReadError(error);
                return;
            }
            list->Items()->SetEntries(std::move(snapshot.first), std::move(snapshot.second));
            caption->setText(about + QStringLiteral("（只读，已保存的榜单不变）"));
        });
}

// Collects texts without opening a box inside the caller. If one handler tells A, B and A again, A
// starts the timer, B joins the queue and the second A is dropped: one box with two lines. While a
// box is open nothing is scheduled here; ShowUntold does that when it closes.
void ListHistory::Tell(const QString& text)
{
    if (untold_.contains(text) || showing_.contains(text))
        return;
    untold_.push_back(text);
    if (untold_.size() > 1 || !showing_.isEmpty())
        return;
    QTimer::singleShot(0, this, &ListHistory::ShowUntold);
}

void ListHistory::ShowUntold()
{
    // While the box is open, the lists recorded meanwhile saying the same are not told
    // again; what they say anew follows once it is closed.
    showing_ = untold_;
    // Emptied before the box opens, because Tell may add to it while the box is up.
    untold_.clear();
    messages_.Show(window_, QStringLiteral("历史记录：\n") + showing_.join(QLatin1Char('\n')));
    // From here on the same text can be told again.
    showing_.clear();
    if (!untold_.isEmpty())
        QTimer::singleShot(0, this, &ListHistory::ShowUntold);
}

// Answers something the user asked for, so it is shown immediately and repeated for each failed
// request, without the merging Tell does.
void ListHistory::TellReadError(const QString& error)
{
    messages_.Show(window_, QStringLiteral("历史记录：\n") + error);
}

// The panel and its dialog are built on first use and then kept, so a later call only starts a new
// search and brings the dialog forward.
void ListHistory::FindBook(const BookFields& book)
{
    if (!findDialog_) {
        findPanel_ = new FindPanel(
            [this](const std::string& text, const FindPanel::Found& found) {
                ReadHistory<std::vector<FindHit>>([text](const History& history) { return history.Find(text); },
                    [this, found](std::vector<FindHit> hits, const QString& error) {
                        // After an error the panel is still answered, so it does not go on waiting
                        // for its hits.
                        if (!error.isEmpty())
                            TellReadError(error);
                        found(std::move(hits));
                    });
            },
            [this](const std::string& siteKey) { return SiteCaption(siteKey); });
        findDialog_ = SmallDialog(window_, "FindDialog", findPanel_->windowTitle(), findPanel_);
        findDialog_->resize(window_->width() * 3 / 4, window_->height() / 2);
        connect(findPanel_, &FindPanel::HitChosen, this,
            [this](const QString& siteKey, const QByteArray& name, const QByteArray& entry, int hit) {
                const Page* page = PageOfSite(siteKey.toStdString());
                if (!page)
                    return;
                const auto& lists = page->site->lists;
                // The hit carries the list's name, while the window opens lists by row: a name
                // found third in the site's lists gives row 2. A site without a page, or a name
                // the site no longer has, ends the handler with the dialog still open.
                const auto row = std::find(lists.begin(), lists.end(), name.toStdString());
                if (row == lists.end())
                    return;
                // The dialog steps aside for the list it opens; the menu brings it back.
                findDialog_->hide();
                emit BookChosen(page->site->page, static_cast<int>(row - lists.begin()), entry.toStdString(),
                    findPanel_->Hits().at(static_cast<size_t>(hit)).book);
            });
    }
    findPanel_->SearchFor(Shown(book.title));
    Present(findDialog_);
}

void ListHistory::ShowTrend(const BookFields& book)
{
    if (book.title.empty()) {
        messages_.Show(window_, QStringLiteral("请先选择一本书"));
        return;
    }
    // The trend is asked for in UTF-8. A book without an author passes no author, which is not the
    // same as an empty one.
    const std::string title = GbkToUtf8(book.title);
    const std::optional<std::string> author = book.author ? std::optional(GbkToUtf8(*book.author)) : std::nullopt;
    if (!trendDialog_) {
        chart_ = new RankChart([this](const std::string& siteKey) { return SiteCaption(siteKey); });
        trendDialog_ = SmallDialog(window_, "TrendDialog", QStringLiteral("排名走势"), chart_);
        trendDialog_->resize(720, 460);
    }
    // If book A is asked for as 1 and book B as 2 before A is answered, A's answer finds the
    // counter at 2 and is dropped, together with any error it carries.
    const uint64_t trend = ++trends_;
    chart_->ShowSearching(QString::fromStdString(title));
    Present(trendDialog_);
    ReadHistory<std::vector<TrendPoint>>(
        [title, author](const History& history) { return history.Trend(title, author); },
        [this, trend, title](const std::vector<TrendPoint>& points, const QString& error) {
            if (trend != trends_)
                return; // another book was asked for since
            if (!error.isEmpty())
                TellReadError(error);
            // Also done after an error, so the chart leaves its searching state.
            chart_->SetTrend(QString::fromStdString(title), points);
        });
}

QString ListHistory::SiteCaption(const std::string& siteKey)
{
    const Page* page = PageOfSite(siteKey);
    return page ? QString::fromStdString(GbkToUtf8(page->site->caption)) : QString::fromStdString(siteKey);
}

// Null for a key without a page. The pointer is good only until the next AddSitePage, which may
// move the pages.
ListHistory::Page* ListHistory::PageOfSite(const std::string& siteKey)
{
    for (Page& page : sitePages_)
        if (page.site->key == siteKey)
            return &page;
    return nullptr;
}

// Matches the tab index against each site's own page number, not its place in `sitePages_`. Null
// when the tab in front belongs to no site page added here.
ListHistory::Page* ListHistory::ShownPage()
{
    for (Page& page : sitePages_)
        if (page.site->page == pages_->currentIndex())
            return &page;
    return nullptr;
}

} // namespace shuhai::gui
