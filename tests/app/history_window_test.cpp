// The history in the window: two refreshes of a list whose page changed show how it
// moved, the filter and the find dialog act on the right entries, a failed refresh
// keeps the stored list shown (and offers the last good list where none is stored), and
// every refresh is recorded; the entries, the memo and
// the stored file keep their bytes throughout.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QThread>

#include "app/file_dialog.h"
#include "app/find_panel.h"
#include "app/list_filter.h"
#include "app/list_history.h"
#include "app/movement_delegate.h"
#include "app/movement_line.h"
#include "app/rank_chart.h"
#include "app/status_line.h"
#include "form_fixture.h"
#include "history/history.h"
#include "history/sqlite.h"
#include "scan/list_lock.h"
#include "support/damaged_file.h"
#include "support/loopback_server.h"
#include "support/moving_pages.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

using gui::MovementLine;

constexpr int kWx79 = 10;

// The second page's list, as the stored file holds it.
const BookList kMoved = {
    G("【历史】『大唐』   作者:【甲】 最新章节：【楔子】更新日期：【】状态：【连载】"),
    G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章 开始】更新日期：【2009-05-01】状态：【连载】"),
    G("【都市】『新书』   作者:【某人】 最新章节：【第九章】更新日期：【2009-06-02】状态：【完成】"),
};

std::string FileBytes(const BookList& entries)
{
    std::string bytes;
    for (const auto& entry : entries)
        bytes += entry + "\r\n";
    return bytes;
}

class HistoryWindowTest : public Xs520FormTest {
protected:
    // A refresh, as the button makes it; returns how long the window was busy with it.
    std::chrono::milliseconds Click(const std::string& answer)
    {
        page.Set(answer);
        QElapsedTimer clicked;
        clicked.start();
        PressRefreshButton();
        return std::chrono::milliseconds(clicked.elapsed());
    }

    // Waits for what the history's thread reads for the window.
    static void AwaitRead(const std::function<bool()>& arrived)
    {
        ASSERT_TRUE(QTest::qWaitFor(arrived, 5000)) << "the history's answer did not reach the window";
    }

    bool Offered() const { return Status()->LastGoodButton()->isVisible(); }

    gui::ListFilterBox* Filter() const { return Book()->parentWidget()->findChild<gui::ListFilterBox*>(); }
    MovementLine* Status() const { return form->findChild<MovementLine*>(); }
    std::string Stored() const { return ReadWholeFile(StoredPath(kXs520, 0)); }
    std::vector<SnapshotInfo> Snapshots() const
    {
        return shuhai::History(HistoryFilePath(DataRoot())).Snapshots("xs520", SiteAt(kXs520).lists[0]);
    }
};

TEST_F(HistoryWindowTest, TwoRefreshesShowTheMovementWithTheEntriesUntouched)
{
    Refresh(pages.first);
    EXPECT_EQ(Markers()->MarkerAt(0), QString()); // nothing to compare with yet
    EXPECT_EQ(Status()->Text(), QString());
    Refresh(pages.second);

    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(EntriesOf(Book()), kMoved);
    EXPECT_EQ(Stored(), FileBytes(kMoved));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Book()->model()->index(row, 0).data().toString().toStdString(), GbkToUtf8(kMoved[row]));
    EXPECT_EQ(Markers()->MarkerAt(0), QStringLiteral("↑2"));
    EXPECT_EQ(Markers()->MarkerAt(1), QStringLiteral("↓1"));
    EXPECT_EQ(Markers()->MarkerAt(2), QStringLiteral("新"));
    EXPECT_EQ(Status()->Text(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
    EXPECT_TRUE(Status()->ToolTip().contains(QStringLiteral("『重生之路』"))) << Status()->ToolTip().toStdString();
    ASSERT_EQ(Snapshots().size(), 2u); // both refreshes of the window are recorded

    // Another page has its own line; back on this one the markers and summary are kept.
    ShowPage(kWx79);
    EXPECT_EQ(Status()->Text(), QString());
    ShowPage(kXs520);
    EXPECT_EQ(Status()->Text(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
    EXPECT_EQ(Markers()->MarkerAt(2), QStringLiteral("新"));

    ClickRow(Book(), 1);
    EXPECT_EQ(form->DetailMemoText(), kMoved[1]);
    EXPECT_EQ(form->detailMemo->toPlainText().toStdString(), GbkToUtf8(kMoved[1]));
}

// Pixels in the marker colour of rising and new books at the right end of each shown
// row of the book list, read from what the window last painted: the screen's copy of
// its backing store, which nothing repaints for the test.
std::vector<int> PaintedMarkerInk(TForm1& window, ListBox& book)
{
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    const QPoint origin = book.viewport()->mapTo(&window, QPoint(0, 0));
    std::vector<int> ink;
    for (int row = 0; row < book.model()->rowCount(); ++row) {
        const QRect rect = book.visualRect(book.model()->index(row, 0)).translated(origin);
        int red = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.right() - 40; x <= rect.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                red += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90 ? 1 : 0;
            }
        ink.push_back(red);
    }
    return ink;
}

TEST_F(HistoryWindowTest, MarkersArePaintedAsSoonAsTheRecordingTellsThem)
{
    Refresh(pages.first);
    Refresh(pages.second);
    ASSERT_EQ(Markers()->MarkerAt(0), QStringLiteral("↑2"));
    QCoreApplication::processEvents(); // the paints the window has asked for, nothing more
    const std::vector<int> ink = PaintedMarkerInk(*form, *Book());
    ASSERT_EQ(ink.size(), 3u);
    EXPECT_GT(ink[0], 0) << "↑2 is not painted";
    EXPECT_EQ(ink[1], 0) << "a falling book's marker is green";
    EXPECT_GT(ink[2], 0) << "新 is not painted";
}

TEST_F(HistoryWindowTest, ABatchGivesTheShownListItsMarkersAndSummary)
{
    Refresh(pages.first);
    page.Set(pages.second);
    form->refreshSiteItem->trigger();
    AwaitRefreshed();
    ASSERT_EQ(EntriesOf(Book()), kMoved);
    ASSERT_TRUE(WaitUntil([&] { return !Markers()->MarkerAt(0).isEmpty(); }));
    EXPECT_EQ(Markers()->MarkerAt(0), QStringLiteral("↑2"));
    EXPECT_EQ(Markers()->MarkerAt(1), QStringLiteral("↓1"));
    EXPECT_EQ(Markers()->MarkerAt(2), QStringLiteral("新"));
    EXPECT_EQ(Status()->Text(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
    QCoreApplication::processEvents();
    const std::vector<int> ink = PaintedMarkerInk(*form, *Book());
    ASSERT_EQ(ink.size(), 3u);
    EXPECT_GT(ink[0], 0) << "↑2 is not painted";
    EXPECT_GT(ink[2], 0) << "新 is not painted";
    EXPECT_TRUE(messages.shown.empty());
}

// How a refresh of the shown list starts: the button, or the batch of its site.
struct RefreshStart {
    const char* name;
    void (*start)(TForm1& form);
    bool wholeSite; // every list of the site is refreshed and told
    friend void PrintTo(const RefreshStart& start, std::ostream* out) { *out << start.name; }
};

class ReportFirstTest : public HistoryWindowTest, public ::testing::WithParamInterface<RefreshStart> { };

TEST_P(ReportFirstTest, AReportThatComesBeforeItsRowsGivesThemTheirMarkers)
{
    Refresh(pages.first);
    page.Set(pages.second);
    QSignalSpy told(History(), &gui::ListHistory::SnapshotTold);
    GetParam().start(*form);
    // Only what the history tells the window is delivered until every list of the
    // refresh is told; the end of the refresh, which shows the rows, waits behind it.
    const int lists = GetParam().wholeSite ? static_cast<int>(SiteAt(kXs520).lists.size()) : 1;
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (told.count() < lists && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(History(), QEvent::MetaCall);
        QThread::msleep(5);
    }
    ASSERT_EQ(told.count(), lists) << "the history did not tell the window";
    ASSERT_NE(EntriesOf(Book()), kMoved) << "the rows came before the report";

    AwaitRefreshed();
    ASSERT_EQ(EntriesOf(Book()), kMoved);
    EXPECT_EQ(Markers()->MarkerAt(0), QStringLiteral("↑2"));
    EXPECT_EQ(Markers()->MarkerAt(1), QStringLiteral("↓1"));
    EXPECT_EQ(Markers()->MarkerAt(2), QStringLiteral("新"));
    EXPECT_EQ(Status()->Text(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(HistoryWindow, ReportFirstTest,
    ::testing::Values(
        RefreshStart { "Button", [](TForm1& form) { QTest::mouseClick(form.refreshButton, Qt::LeftButton); }, false },
        RefreshStart { "SiteBatch", [](TForm1& form) { form.refreshSiteItem->trigger(); }, true }),
    [](const ::testing::TestParamInfo<RefreshStart>& info) { return std::string(info.param.name); });

TEST_F(HistoryWindowTest, AReportAfterItsListWasShownAgainFromItsFileLeavesThoseRowsWithoutMarkers)
{
    Refresh(pages.first);
    QSignalSpy told(History(), &gui::ListHistory::SnapshotTold);
    {
        // Another program holds the list: the snapshot waits, the save does not.
        const ListLock another(DataRoot(), StoredPath(kXs520, 0), nullptr, std::chrono::milliseconds(0));
        ASSERT_TRUE(another.held());
        Click(pages.second);
        // The same texts again, read from the stored file as a click shows them.
        SelectList(kXs520, 1); // never stored
        SelectList(kXs520, 0);
        ASSERT_EQ(EntriesOf(Book()), kMoved);
        ASSERT_EQ(told.count(), 0);
    }
    AwaitTold(told);
    ASSERT_EQ(Snapshots().size(), 2u); // recorded, and it moved
    EXPECT_EQ(Markers()->MarkerAt(0), QString());
    EXPECT_EQ(Markers()->MarkerAt(2), QString());
    EXPECT_EQ(Status()->Text(), QString());
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
}

TEST_F(HistoryWindowTest, FilterNarrowsTheRowsAndClicksAndEnterTakeTheRightEntry)
{
    Refresh(pages.first);
    Refresh(pages.second);
    // Chinese arrives through the input method, as a committed string.
    Filter()->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("新书"));
    QApplication::sendEvent(Filter(), &typed);
    ASSERT_EQ(Book()->model()->rowCount(), 1);
    ClickRow(Book(), 0); // the shown row 0 is entry 2
    EXPECT_EQ(form->DetailMemoText(), kMoved[2]);

    Filter()->setText(QStringLiteral("土豆 玄幻"));
    ASSERT_EQ(Book()->model()->rowCount(), 1);
    ClickRow(Book(), 0);
    form->SetDetailMemoText(G("别的"));
    fileDialogs.SetNextFileName(QString()); // the reader's location is not given
    QTest::keyClick(Book(), Qt::Key_Return);
    EXPECT_EQ(form->DetailMemoText(), kMoved[1]);

    Filter()->clear();
    EXPECT_EQ(Book()->model()->rowCount(), 3);
    EXPECT_EQ(EntriesOf(Book()), kMoved);
    EXPECT_EQ(Stored(), FileBytes(kMoved));
    EXPECT_EQ(Markers()->MarkerAt(0), QStringLiteral("↑2")); // filtering is no refill
}

TEST_F(HistoryWindowTest, AListShownFromItsFileTakesTheFieldsOfItsSnapshot)
{
    Refresh(pages.second);
    SelectList(kXs520, 1); // no stored copy
    SelectList(kXs520, 0);
    ASSERT_EQ(EntriesOf(Book()), kMoved);
    const gui::EntryListModel& items = *Book()->Items();
    ASSERT_TRUE(WaitUntil([&] { return items.Fields().Cover(items.Entries()); }));
    EntryFields recorded;
    shuhai::History(HistoryFilePath(DataRoot())).Entries(Snapshots()[0].id, &recorded);
    EXPECT_EQ(items.Fields().names(), recorded.names());
    // The chapter is one of the parser's fields, not one the text alone gives.
    Filter()->setText(QStringLiteral("楔子"));
    EXPECT_EQ(Book()->model()->rowCount(), 1);
    Filter()->clear();
}

TEST_F(HistoryWindowTest, FindAndTrendOfTheChosenBookAndDoubleClickOpensItsList)
{
    Refresh(pages.first);
    Refresh(pages.second);
    ClickRow(Book(), 1); // 斗破苍穹
    form->findBookItem->trigger();
    auto* panel = form->findChild<gui::FindPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->window()->isVisible());
    AwaitRead([panel] { return !panel->Searching(); });
    ASSERT_EQ(panel->Hits().size(), 1u);
    EXPECT_EQ(panel->Hits()[0].siteKey, "xs520");
    EXPECT_EQ(panel->Hits()[0].listName, SiteAt(kXs520).lists[0]);
    EXPECT_EQ(panel->Hits()[0].rank, 2);
    EXPECT_EQ(panel->Hits()[0].entry, kMoved[1]);

    form->trendItem->trigger();
    auto* chart = form->findChild<gui::RankChart*>();
    ASSERT_NE(chart, nullptr);
    AwaitRead([chart] { return !chart->chart()->series().isEmpty(); });
    ASSERT_EQ(chart->chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(chart->chart()->series()[0]);
    ASSERT_EQ(line->count(), 2);
    EXPECT_EQ(line->at(0).y(), 1);
    EXPECT_EQ(line->at(1).y(), 2);

    // Sites are shown by their captions.
    EXPECT_EQ(panel->table()->item(0, 0)->text(), QStringLiteral("小说520"));
    EXPECT_EQ(line->name(), QStringLiteral("小说520 总点击榜"));

    // Double-click opens the list as a click on it would: shown again from its file,
    // the markers of the refresh gone with the old rows, the book selected and in the
    // memo, and the dialog out of its way.
    SelectList(kWx79, 3);
    emit panel->table()->cellDoubleClicked(0, 0);
    EXPECT_EQ(form->pages->currentIndex(), kXs520);
    EXPECT_EQ(form->LeftList(kXs520)->SelectedRow(), 0);
    EXPECT_EQ(EntriesOf(Book()), kMoved);
    EXPECT_EQ(form->CurrentListName, SiteAt(kXs520).lists[0]);
    EXPECT_EQ(Book()->SelectedRow(), 1);
    EXPECT_EQ(form->DetailMemoText(), kMoved[1]);
    EXPECT_FALSE(panel->window()->isVisible());
    EXPECT_EQ(Markers()->MarkerAt(0), QString());
    EXPECT_EQ(Status()->Text(), QString());
    EXPECT_EQ(Stored(), FileBytes(kMoved));
}

TEST_F(HistoryWindowTest, AFailedRefreshKeepsShowingTheStoredListAndSaysOfWhen)
{
    // The status line of a kept list: the failure, now, and when the list shown was fetched.
    const auto keptOf = [this](const QString& listed) {
        const QString status = form->statusLine->text();
        const QString pattern
            = QStringLiteral("^更新失败：[^ ]+ .*500.* · \\d\\d:\\d\\d · 显示 %1 的榜单$").arg(listed);
        EXPECT_TRUE(QRegularExpression(pattern).match(status).hasMatch()) << status.toStdString();
    };
    // Stored two days ago, by no refresh the history knows: the file's time, with its date.
    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    const auto age = [](const std::string& path, const QDateTime& when) {
        const timespec times[2] = { { when.toSecsSinceEpoch(), 0 }, { when.toSecsSinceEpoch(), 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const std::string planted = G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】") + "\r\n";
    WriteFileAtomic(StoredPath(kXs520, 0), planted);
    age(StoredPath(kXs520, 0), twoDaysAgo);
    Refresh(""); // the site answers 500
    EXPECT_EQ(Stored(), planted);
    keptOf(twoDaysAgo.toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    // Fetched today and recorded: the time of its snapshot, whatever the file says.
    Refresh(pages.first);
    const BookList good = EntriesOf(Book());
    const std::string stored = Stored();
    age(StoredPath(kXs520, 0), twoDaysAgo);
    Refresh("");
    EXPECT_EQ(EntriesOf(Book()), good);
    EXPECT_EQ(Stored(), stored);
    const auto snapshots = Snapshots();
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_FALSE(snapshots[0].failure.empty()); // the history still records the failure
    keptOf(QDateTime::fromSecsSinceEpoch(snapshots[1].time).toString(QStringLiteral("HH:mm")));
    EXPECT_FALSE(Offered()); // the list shown is the good one
    // The book actions work on it: a row gives its entry to the memo.
    ClickRow(Book(), 1);
    EXPECT_EQ(form->DetailMemoText(), good[1]);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HistoryWindowTest, AFailedRefreshOffersTheLastGoodListReadOnly)
{
    Refresh(pages.first);
    const BookList good = EntriesOf(Book());
    ASSERT_TRUE(std::filesystem::remove(StoredPath(kXs520, 0))); // the stored list is gone
    Refresh(""); // the site answers 500
    ASSERT_EQ(EntriesOf(Book()), BookList { G("没有") });
    EXPECT_EQ(Stored(), G("没有") + "\r\n");
    EXPECT_TRUE(form->statusLine->text().startsWith(QStringLiteral("更新失败：")))
        << form->statusLine->text().toStdString();
    EXPECT_EQ(Status()->Text(), QString());
    AwaitRead([this] { return Offered(); });
    QPushButton* offer = Status()->LastGoodButton();
    const auto snapshots = Snapshots();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(offer->text(),
        QStringLiteral("查看上次成功的榜单（%1）").arg(QString::fromStdString(FormatTime(snapshots[1].time))));

    QTest::mouseClick(offer, Qt::LeftButton);
    auto* dialog = form->findChild<QDialog*>(QStringLiteral("LastGoodDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* list = dialog->findChild<ListBox*>(QStringLiteral("LastGoodList"));
    AwaitRead([list] { return !EntriesOf(list).empty(); });
    EXPECT_EQ(EntriesOf(list), good);
    EXPECT_TRUE(list->Items()->Fields().Cover(good)) << "the snapshot's fields come with it";
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("LastGoodCaption"))
                    ->text()
                    .endsWith(QStringLiteral("（只读，已保存的榜单不变）")));
    EXPECT_EQ(EntriesOf(Book()), BookList { G("没有") });
    EXPECT_EQ(Stored(), G("没有") + "\r\n");
    dialog->close();

    // The stored "没有", shown again later, still has the offer.
    SelectList(kXs520, 1); // never stored
    EXPECT_FALSE(Offered());
    SelectList(kXs520, 0);
    AwaitRead([this] { return Offered(); });
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
}

TEST_F(HistoryWindowTest, ADamagedHistoryIsToldOnceAndTheRefreshStands)
{
    WriteFileAtomic(HistoryFilePath(DataRoot()), std::string(4096, '#'));
    Refresh(pages.first);
    const std::string list = ReadFixture("xs520/00-wellformed.expected.txt");
    EXPECT_EQ(Stored(), list);
    EXPECT_EQ(FileBytes(EntriesOf(Book())), list);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("历史记录："))) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("已损坏"))) << messages.Texts()[0].toStdString();

    Refresh(pages.second);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(Status()->Text(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
}

TEST_F(HistoryWindowTest, AHistoryThatIsNoFileIsSaidSoByTheRecordingAndTheReads)
{
    std::filesystem::create_directory(HistoryFilePath(DataRoot()));
    Refresh(pages.first);
    EXPECT_EQ(Stored(), ReadFixture("xs520/00-wellformed.expected.txt"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(
        messages.Texts()[0], QStringLiteral("历史记录：\n这次的榜单没有记入历史记录：history.sqlite 不是普通文件"));

    messages.shown.clear();
    ClickRow(Book(), 1);
    form->findBookItem->trigger();
    auto* panel = form->findChild<gui::FindPanel*>();
    ASSERT_NE(panel, nullptr);
    AwaitRead([panel] { return !panel->Searching(); });
    EXPECT_TRUE(panel->Hits().empty());
    EXPECT_EQ(messages.Texts(), std::vector<QString> { QStringLiteral("历史记录：\nhistory.sqlite 不是普通文件") });
}

TEST_F(HistoryWindowTest, ABusyHistoryNeverHoldsTheWindowAndIsToldOnce)
{
    Refresh(pages.first);
    sql::Database other(HistoryFilePath(DataRoot()), 0);
    auto writing = std::make_unique<sql::Transaction>(other); // another program writes

    QSignalSpy told(History(), &gui::ListHistory::SnapshotTold);
    EXPECT_LT(Click(pages.second), std::chrono::milliseconds(shuhai::History::kBusyTimeoutMs / 2));
    EXPECT_EQ(EntriesOf(Book()), kMoved);
    EXPECT_EQ(Stored(), FileBytes(kMoved));
    EXPECT_LT(Click(pages.first), std::chrono::milliseconds(shuhai::History::kBusyTimeoutMs / 2));
    const std::string list = ReadFixture("xs520/00-wellformed.expected.txt");
    EXPECT_EQ(Stored(), list);
    EXPECT_TRUE(messages.shown.empty());

    // The first busy list is told while the second still waits; the box stays open
    // until the second has met the same.
    messages.onShow = [&](const QString&) { AwaitTold(told, 2); };
    AwaitTold(told);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("正被另一个程序写入")))
        << messages.Texts()[0].toStdString();
    AwaitTold(told, 2);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(Markers()->MarkerAt(0), QString()); // nothing recorded, nothing compared

    messages.onShow = nullptr;
    writing.reset();
    Refresh(pages.second);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(Markers()->MarkerAt(2), QStringLiteral("新"));
    EXPECT_EQ(Snapshots().size(), 2u);
}

TEST_F(HistoryWindowTest, ALockedHistoryNeverHoldsTheOfferAndItFollowsTheListsRecordedBefore)
{
    Refresh(pages.first);
    sql::Database other(HistoryFilePath(DataRoot()), 0);
    other.Execute("UPDATE checks SET checked_at = 0"); // the daily check is due, and writes
    auto writing = std::make_unique<sql::Transaction>(other);

    // A good list recorded while the history is locked, then a failed one of a list
    // whose file is gone: the window shows "没有" at once, and offers the good list once
    // the lock is gone.
    EXPECT_LT(Click(pages.second), std::chrono::milliseconds(shuhai::History::kBusyTimeoutMs / 2));
    ASSERT_TRUE(std::filesystem::remove(StoredPath(kXs520, 0)));
    EXPECT_LT(Click(""), std::chrono::milliseconds(shuhai::History::kBusyTimeoutMs / 2));
    ASSERT_EQ(EntriesOf(Book()), BookList { G("没有") });
    QCoreApplication::processEvents();
    EXPECT_FALSE(Offered());
    writing.reset();
    AwaitRead([this] { return Offered(); });
    QTest::mouseClick(Status()->LastGoodButton(), Qt::LeftButton);
    auto* list = form->findChild<ListBox*>(QStringLiteral("LastGoodList"));
    ASSERT_NE(list, nullptr);
    AwaitRead([list] { return !EntriesOf(list).empty(); });
    EXPECT_EQ(EntriesOf(list), kMoved);
    list->window()->close();

    // The answer for a list shown no longer is not offered on the list shown since.
    other.Execute("UPDATE checks SET checked_at = 0");
    writing = std::make_unique<sql::Transaction>(other);
    QElapsedTimer shown;
    shown.start();
    SelectList(kXs520, 2); // never stored
    SelectList(kXs520, 0); // "没有" again
    SelectList(kXs520, 1); // never stored
    EXPECT_LT(shown.elapsed(), shuhai::History::kBusyTimeoutMs / 2);
    writing.reset();
    form->findBookItem->trigger();
    auto* panel = form->findChild<gui::FindPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->SearchFor(QStringLiteral("斗破")); // read after the offer's look-up, so answered after it
    AwaitRead([panel] { return !panel->Searching(); });
    EXPECT_EQ(panel->Hits().size(), 1u);
    EXPECT_FALSE(Offered());
    EXPECT_EQ(Stored(), G("没有") + "\r\n");
    EXPECT_TRUE(messages.Texts() == std::vector<QString>(2, kNoData)) << messages.Texts().size();
}

using HistoryCheckTest = FormTest;

TEST_F(HistoryCheckTest, ADamagedHistoryIsFoundOnceTheWindowIsIdleAndSetAside)
{
    const std::string path = HistoryFilePath(DataRoot());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(
            RecordSnapshot(DataRoot(), { "xs520", SiteAt(Xs520FormTest::kXs520).lists[0], kMoved, "" }).recorded);
    NoiseAfterFirstPage(path, 3000); // never checked: the check is due
    MakeForm();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.Texts().empty(); }, 5000)) << "the window told nothing";
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("历史记录："))) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("已改名为"))) << messages.Texts()[0].toStdString();
    EXPECT_EQ(
        History(path).SnapshotCount("xs520", SiteAt(Xs520FormTest::kXs520).lists[0]), 0u); // a new history is started
}

} // namespace
} // namespace shuhai::testing
