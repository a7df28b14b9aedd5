// The window's batch refresh and status line: every list of a site or of every site
// stored with progress and cancel in the status line, the window usable meanwhile, the
// batch's summary, and why a list failed, kept for each list.
#include <condition_variable>
#include <mutex>
#include <set>

#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include "app/status_line.h"
#include "demo/demo_session.h"
#include "form_fixture.h"
#include "support/loopback_server.h"

namespace shuhai::testing {
namespace {

constexpr int kWx79 = 10;
constexpr int kWx79Lists = 12;

const QString kClock = QStringLiteral(" · \\d\\d:\\d\\d$");

// 79文学网 on loopback: list 3 (id 4) answers 404, list 6 (id 7) a page whose list has
// no anchor, the others a page of one book. A held list's answer waits until it is let go.
class Wx79Server {
public:
    Wx79Server()
    {
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("id");
            {
                std::unique_lock lock(mutex_);
                asked_.insert(id);
                changed_.notify_all();
                changed_.wait(lock, [&] { return held_.count(id) == 0; });
            }
            if (id == "4")
                res.status = 404;
            else
                res.set_content(id == "7" ? ReadFixture("79wx/00-no-anchor.html") : page, "text/html");
        });
        server.Start();
    }
    ~Wx79Server() { LetGo(); }

    // The answer to list `index` waits until LetGo.
    void Hold(int index)
    {
        std::lock_guard lock(mutex_);
        held_.insert(std::to_string(index + 1));
    }
    void LetGo()
    {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    bool Asked(int index)
    {
        std::lock_guard lock(mutex_);
        return asked_.count(std::to_string(index + 1)) > 0;
    }

    const std::string page = ReadFixture("79wx/00-wellformed.html");
    LoopbackHttpServer server;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    std::set<std::string> asked_;
};

class BatchWindowTest : public FormTest {
protected:
    void MakeFormOn79wx(const std::string& pace)
    {
        MakeForm("HostForum=forum.example.test\nHost79wx=" + site.server.host() + "\n" + pace);
        messages.shown.clear();
    }

    // Triggers `item` and awaits the end of its batch; `whileRunning` is called every
    // 20 ms while the batch runs, its progress text kept in `labels`.
    void Trigger(QAction* item, const std::function<void()>& whileRunning = {})
    {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!form->Refreshing())
                return;
            labels.push_back(Progress());
            if (whileRunning)
                whileRunning();
        });
        poll.start();
        item->trigger();
        AwaitRefreshed();
        poll.stop();
    }

    QString Progress() const { return form->findChild<QLabel*>(QStringLiteral("BatchProgressText"))->text(); }
    QPushButton* CancelButton() const { return form->findChild<QPushButton*>(QStringLiteral("BatchCancel")); }

    int StoredLists() const
    {
        int stored = 0;
        for (int i = 0; i < kWx79Lists; ++i)
            stored += FileExists(StoredPath(kWx79, i)) ? 1 : 0;
        return stored;
    }

    QString Status() const { return form->statusLine->text(); }

    Wx79Server site;
    std::vector<QString> labels;
};

TEST_F(BatchWindowTest, EveryListOfTheSiteIsStoredAndTheSelectedOneShown)
{
    MakeFormOn79wx("MinIntervalMs=30\n");
    SelectList(kWx79, 2);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
    messages.shown.clear();
    ASSERT_EQ(form->listsMenu->actions().size(), 3);
    EXPECT_EQ(form->listsMenu->actions()[0]->text(), QStringLiteral("更新本站全部榜单"));
    EXPECT_EQ(form->listsMenu->actions()[1]->text(), QStringLiteral("更新全部站点"));
    EXPECT_EQ(form->listsMenu->actions()[2]->text(), QStringLiteral("定时更新…"));

    Trigger(form->refreshSiteItem);
    EXPECT_EQ(StoredLists(), kWx79Lists);
    const BookList none { G("没有") };
    for (int i = 0; i < kWx79Lists; ++i)
        EXPECT_EQ(LoadCacheFile(StoredPath(kWx79, i)).size() == 1 && LoadCacheFile(StoredPath(kWx79, i)) == none,
            i == 3 || i == 6)
            << i;
    // The selected list, as stored; its status.
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), LoadCacheFile(StoredPath(kWx79, 2)));
    EXPECT_TRUE(Status().contains(QRegularExpression(QStringLiteral("^已更新") + kClock))) << Status().toStdString();
    // The status line showed the count and the list being fetched, and then the summary.
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.contains(QRegularExpression(QStringLiteral("^\\d+ / 12 · 79文学网 · ")));
    })) << labels.back().toStdString();
    const QString host = QString::fromStdString(site.server.host());
    EXPECT_EQ(Progress(),
        QStringLiteral("更新完成：12 / 12 个榜单，10 个有书，2 个失败（") + host
            + QStringLiteral(" 服务器回应 404 ×1；") + host + QStringLiteral(" 页面已改版：找不到榜单开头 ×1）"));
    EXPECT_FALSE(CancelButton()->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BatchWindowTest, SummaryCountsTheStoredListsKept)
{
    MakeFormOn79wx("MinIntervalMs=0\n");
    ASSERT_TRUE(MakeFolders(DataRoot() + "79文学网"));
    const std::string stored = G("『旧的一本』") + "\r\n";
    WriteFileAtomic(StoredPath(kWx79, 3), stored);
    SelectList(kWx79, 3);
    Trigger(form->refreshSiteItem);
    const QString host = QString::fromStdString(site.server.host());
    EXPECT_EQ(Progress(),
        QStringLiteral("更新完成：12 / 12 个榜单，10 个有书，2 个失败（") + host
            + QStringLiteral(" 服务器回应 404 ×1；") + host
            + QStringLiteral(" 页面已改版：找不到榜单开头 ×1），1 个保留原有榜单"));
    EXPECT_EQ(ReadWholeFile(StoredPath(kWx79, 3)), stored);
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), BookList { G("『旧的一本』") });
}

TEST_F(BatchWindowTest, StatusLineSaysWhyAndComesBackWithTheList)
{
    MakeFormOn79wx("MinIntervalMs=0\n");
    SelectList(kWx79, 3);
    Trigger(form->refreshSiteItem);
    const QString host = QString::fromStdString(site.server.host());
    const QString notFound = QStringLiteral("更新失败：") + host + QStringLiteral(" 服务器回应 404");
    EXPECT_TRUE(Status().contains(QRegularExpression("^" + QRegularExpression::escape(notFound) + kClock)))
        << Status().toStdString();
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), BookList { G("没有") });

    // Another list, the page that changed, then the first again.
    ClickRow(form->LeftList(kWx79), 6);
    EXPECT_TRUE(
        Status().startsWith(QStringLiteral("更新失败：") + host + QStringLiteral(" 页面已改版：找不到榜单开头")))
        << Status().toStdString();
    ClickRow(form->LeftList(kWx79), 3);
    EXPECT_TRUE(Status().startsWith(notFound)) << Status().toStdString();
    // Another tab shows its own selected list's status: none.
    ShowPage(kWx79 - 1);
    EXPECT_EQ(Status(), QString());
    ShowPage(kWx79);
    EXPECT_TRUE(Status().startsWith(notFound));
}

TEST_F(BatchWindowTest, RefreshButtonOnADeadHostSetsTheStatus)
{
    MakeForm("HostForum=forum.example.test\nHost79wx=127.0.0.1:" + std::to_string(RefusedPort()) + "\n");
    SelectList(kWx79, 0);
    messages.shown.clear();
    PressRefreshButton();
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), BookList { G("没有") });
    EXPECT_TRUE(
        Status().contains(QRegularExpression(QStringLiteral("^更新失败：127\\.0\\.0\\.1:\\d+ 拒绝连接") + kClock)))
        << Status().toStdString();
}

TEST_F(BatchWindowTest, CancelKeepsWhatIsDoneAndStopsTheRest)
{
    MakeFormOn79wx("MinIntervalMs=150\nMaxPerHost=1\n");
    SelectList(kWx79, 0);
    messages.shown.clear();
    bool cancelled = false;
    Trigger(form->refreshSiteItem, [&] {
        if (!cancelled && Progress().startsWith(QStringLiteral("3 / 12"))) {
            cancelled = true;
            EXPECT_EQ(CancelButton()->text(), QStringLiteral("取消"));
            QTest::mouseClick(CancelButton(), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(cancelled);
    const int stored = StoredLists();
    EXPECT_GE(stored, 3);
    EXPECT_LT(stored, kWx79Lists);
    // Stored lists are the first ones, in order; the selected list shows as stored.
    for (int i = 0; i < stored; ++i)
        EXPECT_TRUE(FileExists(StoredPath(kWx79, i))) << i;
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), LoadCacheFile(StoredPath(kWx79, 0)));
    EXPECT_TRUE(Progress().startsWith(QStringLiteral("更新已取消：%1 / 12 个榜单，").arg(stored)))
        << Progress().toStdString();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form->refreshButton->isEnabled());
}

TEST_F(BatchWindowTest, WindowStaysUsableWhileABatchRuns)
{
    MakeFormOn79wx("MinIntervalMs=0\nMaxPerHost=1\n");
    ASSERT_TRUE(MakeFolders(DataRoot() + "79文学网"));
    const BookList before { G("『旧的一本』"), G("『旧的二本』") };
    const BookList other { G("『别的榜』") };
    WriteFileAtomic(StoredPath(kWx79, 4), G("『旧的一本』") + "\r\n" + G("『旧的二本』") + "\r\n");
    WriteFileAtomic(StoredPath(kWx79, 8), G("『别的榜』") + "\r\n");
    SelectList(kWx79, 4);
    site.Hold(4);
    form->refreshSiteItem->trigger();
    // Four lists are done and the fifth is being fetched.
    ASSERT_TRUE(WaitUntil([&] { return site.Asked(4) && Progress().startsWith(QStringLiteral("4 / 12 · ")); }));

    // Greyed: the refresh button, F5 (on the forum page it would load the page) and the
    // batch items; the progress with its "取消" in the status line.
    EXPECT_TRUE(form->Refreshing());
    EXPECT_FALSE(form->refreshButton->isEnabled());
    EXPECT_FALSE(form->refreshSiteItem->isEnabled());
    EXPECT_FALSE(form->refreshAllItem->isEnabled());
    EXPECT_EQ(
        Progress(), QStringLiteral("4 / 12 · 79文学网 · ") + QString::fromStdString(GbkToUtf8(SiteAt(kWx79).lists[4])));
    EXPECT_TRUE(CancelButton()->isVisible());
    // The list being refreshed shows its stored entries; another list and another tab
    // can be browsed, and a book chosen goes to the memo.
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), before);
    ClickRow(form->LeftList(kWx79), 8);
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), other);
    ClickRow(form->LeftList(kWx79), 4);
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), before);
    ClickRow(form->BookList(kWx79), 1);
    EXPECT_EQ(form->DetailMemoText(), before[1]);
    const size_t navigations = browser->navigations.size();
    ShowPage(gui::kForumPage);
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(browser->navigations.size(), navigations);
    ShowPage(kWx79);

    // Its new entries land in the list shown, and the batch ends as usual.
    site.LetGo();
    AwaitRefreshed();
    EXPECT_EQ(EntriesOf(form->BookList(kWx79)), LoadCacheFile(StoredPath(kWx79, 4)));
    EXPECT_NE(EntriesOf(form->BookList(kWx79)), before);
    EXPECT_TRUE(Progress().startsWith(QStringLiteral("更新完成：12 / 12 个榜单")));
    EXPECT_TRUE(form->refreshButton->isEnabled());
    EXPECT_TRUE(form->refreshAllItem->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BatchWindowTest, CloseFromTheWindowManagerCancelsTheBatchAndCloses)
{
    MakeFormOn79wx("MinIntervalMs=0\nMaxPerHost=1\n");
    SelectList(kWx79, 0);
    messages.shown.clear();
    site.Hold(2);
    form->refreshSiteItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return site.Asked(2); }));
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(form->windowHandle());
    // The held fetch is cancelled: the window closes without its answer.
    ASSERT_TRUE(WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_FALSE(form->Refreshing());
    EXPECT_EQ(StoredLists(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BatchWindowTest, AWindowDestroyedDuringABatchStopsIt)
{
    MakeFormOn79wx("MinIntervalMs=0\nMaxPerHost=1\n");
    ShowPage(kWx79);
    site.Hold(2);
    form->refreshSiteItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return site.Asked(2); }));
    form.reset();
    EXPECT_EQ(StoredLists(), 2);
}

TEST(BatchWindowDemo, EverySiteIsStoredFromTheSampleServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SiteRegistry sites = LoadSites({});
    demo::DemoSession session(dir.path().toStdString() + "/", sites.sites, sites.DefaultHosts());
    WriteFileAtomic(session.dataRoot() + "hosts.ini", "MinIntervalMs=0\nMaxPerHost=4\n");
    gui::FormOptions options;
    options.dataRoot = session.dataRoot();
    options.demoHosts = session.hostLines();
    options.browser = [](QWidget* parent) { return new RecordingBrowser(parent); };
    MessageRecorder messages;
    options.messages = messages.Box();
    TForm1 form(sites, std::move(options));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.refreshAllItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.Refreshing(); }));
    for (const Site& site : sites.sites)
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i) {
            const std::string path = RankingList(site, i, form.DataRoot).path();
            EXPECT_TRUE(FileExists(path) && LoadCacheFile(path).size() > 1) << path;
        }
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace shuhai::testing
