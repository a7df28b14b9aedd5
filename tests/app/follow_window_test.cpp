// Followed books in the window: the popup follows the chosen book and stops following
// it, its rows get a ★ with their text unchanged, and the 关注 dialog shows where it
// stands and the events its refreshes brought.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/auto_refresh.h"
#include "app/file_dialog.h"
#include "app/follows_window.h"
#include "app/list_history.h"
#include "app/movement_delegate.h"
#include "app/window_state.h"
#include "follow/follows.h"
#include "form_fixture.h"
#include "history/history.h"

namespace shuhai::testing {
namespace {

// Drives the window's follow, export and auto-refresh actions against lists served on loopback,
// then checks the row markers, the dialogs and the files left in the data folder. The fixture has
// already selected the first list, and its Refresh returns once the history has told the window of
// the recording. A book is chosen by clicking its row before the follow action is triggered,
// because that action works on the chosen book. Signal spies are set up before the step they
// watch, since they count from their creation on.
class FollowWindowTest : public Xs520FormTest {
protected:
    gui::FollowsWindow* Follows() const { return form->findChild<gui::FollowsWindow*>(); }
    QAction* Action(const char* name) const { return form->findChild<QAction*>(QString::fromLatin1(name)); }
    // The caption the popup shows for the chosen book.
    QString FollowCaption() const
    {
        // Sends the signal a menu gives just before it opens, so the caption is brought up to date
        // without a menu appearing; the action's text read alone could be stale.
        emit form->findChild<QMenu*>(QStringLiteral("PopupMenu1"))->aboutToShow();
        return Action("NFollow")->text();
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
};

TEST_F(FollowWindowTest, PopupFollowsTheBookStarsItsRowsAndTheDialogTellsItsClimb)
{
    Refresh(pages.first);
    const BookList before = EntriesOf(Book());
    ClickRow(Book(), 2); // 大唐, third
    EXPECT_EQ(FollowCaption(), QStringLiteral("关注此书"));
    Action("NFollow")->trigger();
    EXPECT_EQ(LoadFollows(FollowsFilePath(DataRoot())), (std::vector<Follow> { BookFollow("大唐", "甲") }));
    EXPECT_EQ(FollowCaption(), QStringLiteral("取消关注"));
    EXPECT_TRUE(Markers()->FollowedAt(Book()->model()->index(2, 0)));
    EXPECT_FALSE(Markers()->FollowedAt(Book()->model()->index(0, 0)));
    EXPECT_EQ(EntriesOf(Book()), before) << "the rows keep their text";

    QSignalSpy followedUp(History(), &gui::ListHistory::FollowedUp);
    Refresh(pages.second);
    // No wait is needed: Refresh ends by processing the queued events, so the follow-up has
    // arrived by now.
    ASSERT_EQ(followedUp.count(), 1);
    EXPECT_TRUE(Markers()->FollowedAt(Book()->model()->index(0, 0))) << "大唐 is first now";

    Action("NFollows")->trigger();
    const QDialog* dialog = Follows()->dialog();
    ASSERT_TRUE(dialog != nullptr && dialog->isVisible());
    // The book went from rank 3 to rank 1, and 3 - 1 = 2 gives the ↑2.
    EXPECT_EQ(Items(dialog->findChild<QListWidget*>(QStringLiteral("FollowList"))),
        (QStringList { QStringLiteral("大唐 (甲)"), QStringLiteral("    小说520 · 总点击榜  第 1 名  ↑2") }));
    const QStringList events = Items(dialog->findChild<QListWidget*>(QStringLiteral("EventList")));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].endsWith(QStringLiteral("『大唐』上升 2 名：小说520 · 总点击榜 第 1 名（原第 3 名）")))
        << events[0].toStdString();

    // The dialog is still open here. Unfollowing from the popup must empty its list without the
    // dialog being opened again.
    ClickRow(Book(), 0);
    Action("NFollow")->trigger();
    EXPECT_TRUE(LoadFollows(FollowsFilePath(DataRoot())).empty());
    EXPECT_FALSE(Markers()->FollowedAt(Book()->model()->index(0, 0)));
    EXPECT_EQ(Items(dialog->findChild<QListWidget*>(QStringLiteral("FollowList"))), QStringList {});
}

TEST_F(FollowWindowTest, ExportWritesTheShownListAsTheFileNameAsks)
{
    Refresh(pages.first);
    for (const char* name : { "list.csv", "list.json" }) {
        // A name answers one dialog and is then used up, so it is set anew for each export.
        fileDialogs.SetNextFileName(QString::fromStdString(DataRoot() + name));
        Action("NExport")->trigger();
    }
    // The file starts with the UTF-8 byte order mark. A hex escape takes in every hex digit after
    // it, so a header beginning with a to f could not follow \xBF in the same literal.
    EXPECT_TRUE(ReadWholeFile(DataRoot() + "list.csv")
                    .starts_with("\xEF\xBB\xBFrank,category,title,chapter,author,date,status,entry\r\n"
                                 "1,玄幻,斗破苍穹,"));
    EXPECT_TRUE(ReadWholeFile(DataRoot() + "list.json")
                    .starts_with("[\n{\"rank\":1,\"category\":\"玄幻\",\"title\":\"斗破苍穹\""));
    fileDialogs.SetNextFileName(QString()); // cancelled: nothing written, nothing said
    Action("NExport")->trigger();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FollowWindowTest, AutoRefreshIsSetRememberedAndRefreshesTheFollowedLists)
{
    auto* autoRefresh = form->findChild<gui::AutoRefresh*>();
    ASSERT_NE(autoRefresh, nullptr);
    EXPECT_FALSE(autoRefresh->active()) << "off by default";
    bool trayGreyed = false;
    // The trigger below does not return until the dialog is closed, so the dialog is filled in and
    // accepted from a timer that fires inside its event loop. The tray box has to be read before
    // accept().
    QTimer::singleShot(0, [&] {
        QDialog* dialog = autoRefresh->dialog();
        ASSERT_NE(dialog, nullptr);
        trayGreyed = !dialog->findChild<QCheckBox*>(QStringLiteral("CloseToTray"))->isEnabled();
        auto* every = dialog->findChild<QComboBox*>(QStringLiteral("AutoRefreshEvery"));
        // Picks the entry by its stored value, so the order of the choices doesn't matter.
        every->setCurrentIndex(every->findData(15));
        dialog->findChild<QRadioButton*>(QStringLiteral("AutoRefreshFollowed"))->setChecked(true);
        dialog->accept();
    });
    Action("NAutoRefresh")->trigger();
    EXPECT_TRUE(trayGreyed) << "no tray under the offscreen platform";
    EXPECT_TRUE(autoRefresh->active());
    EXPECT_EQ(gui::ReadWindowState(gui::WindowStateFile(DataRoot())).autoRefresh,
        (gui::AutoRefreshSettings { 15, false, false }));

    Refresh(pages.first);
    ClickRow(Book(), 2);
    Action("NFollow")->trigger(); // 大唐, on 总点击榜 only
    page.Set(pages.second);
    // Created after the first Refresh, so that recording isn't counted and the loop below waits
    // for the one Due() causes.
    QSignalSpy told(History(), &gui::ListHistory::SnapshotTold);
    emit autoRefresh->Due();
    while (told.count() < 1)
        ASSERT_TRUE(told.wait(5000)) << "no list was refreshed";
    const Site& site = SiteAt(kXs520);
    // One snapshot comes from the Refresh above and one from Due(). The class needs its namespace
    // here because the fixture's History() method hides the name.
    EXPECT_EQ(shuhai::History(HistoryFilePath(DataRoot())).Snapshots("xs520", site.lists[0]).size(), 2u);
    EXPECT_FALSE(FileExists(StoredPath(kXs520, 1))) << "a list without followed books is left alone";
}

} // namespace
} // namespace shuhai::testing
