// The refresh button on the site pages against sites served from loopback: what is
// fetched, shown and stored, and what a failure, a cancel or a close leaves behind.
#include <condition_variable>
#include <mutex>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include "form_fixture.h"
#include "support/loopback_server.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

constexpr int kXs520 = 6;
constexpr int kWx79 = 10;

// 小说520's ranking page: the anchor 类别 in the table head, two rows, the table end.
// The second title ends in a lone GBK lead byte, as a title cut by the site would.
std::string Xs520Page()
{
    return G("<html><head><title>小说520 排行榜</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gb2312\"></head><body><table><tr><th>类别</th><th>书名</th></tr>"
             "<tr><td><a href=\"/Sort/1.aspx\">玄幻魔法</a></td><td><a href=\"/Book/1.aspx\"><font "
             "color=\"#333\">斗破苍穹</font></a></td><td><a href=\"/Html/1/99.shtml\">第九十九章 突破</a></td><td "
             "class=\"a\">天蚕土豆</td><td class=\"d\">2008-07-01&nbsp;</td><td class=\"s\">连载中</td></tr>"
             "<tr><td><a href=\"/Sort/2.aspx\">仙侠修真</a></td><td><a href=\"/Book/2.aspx\"><font "
             "color=\"#333\">凡人修仙传")
        + "\x81"
        + G("</font></a></td><td><a href=\"/Html/2/5.shtml\">第五章</a></td><td class=\"a\">忘语</td><td "
            "class=\"d\">2008-06-30</td><td class=\"s\">完成</td></tr></table></body></html>");
}

// The entries of that page, composed by hand from the row rules.
BookList Xs520Entries()
{
    return { G("【玄幻魔法】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第九十九章 突破】更新日期：【2008-07-01】"
               "状态：【连载中】"),
        G("【仙侠修真】『凡人修仙传") + "\x81"
            + G("』   作者:【忘语】 最新章节：【第五章】更新日期：【2008-06-30】状态：【完成】") };
}

std::string Wx79Page()
{
    return G("<html><head><title>79文学网 排行榜</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gb2312\"></head><body><div id=\"CrListText\"><ul><li><a href=\"/s/3.aspx\">都市言情</a></li>"
             "<li><a href=\"/b/3.aspx\"><font class=\"t\">鬼吹灯</font></a></li><li><a "
             "href=\"/h/3/1.htm\">第一章</a></li><li class=\"d\">2008-05-05</li><li><a "
             "href=\"/a/3.aspx\">天下霸唱</a></li><li class=\"s\">连载</li></ul></div></body></html>");
}

const std::string kWx79Entry
    = G("【都市言情】『鬼吹灯』   作者:【天下霸唱】 最新章节：【第一章】更新日期：【2008-05-05】状态：【连载】");

// A ranking site on loopback that logs every request and can hold its answers back.
class FakeSite {
public:
    explicit FakeSite(std::string page)
        : page_(std::move(page))
    {
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            requests_.push_back(req.target);
            changed_.wait_for(lock, std::chrono::seconds(20), [this] { return !hold_; });
            if (status_ != 200) {
                res.status = status_;
                return;
            }
            res.set_content(page_, "text/html");
        });
        server.Start();
    }
    ~FakeSite()
    {
        Hold(false);
        server.Stop();
    }

    void Hold(bool hold)
    {
        {
            std::lock_guard lock(mutex_);
            hold_ = hold;
        }
        changed_.notify_all();
    }
    void AnswerWith(int status)
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    LoopbackHttpServer server;

private:
    std::string page_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    bool hold_ = false;
    int status_ = 200;
};

class RefreshTest : public FormTest {
protected:
    void MakeFormOnFakeSites()
    {
        MakeForm("HostForum=forum.example.test\nHostXs520=" + xs520.server.host() + "\nHost79wx=" + wx79.server.host()
            + "\n");
    }

    // Presses the refresh button; `whileRunning` is called every 20 ms while the
    // refresh is under way (the press returns when it has ended).
    void PressRefresh(std::function<void(QProgressDialog* dialog)> whileRunning = {})
    {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++ticksDuringRefresh;
            auto* dialog = form->findChild<QProgressDialog*>();
            if (dialog && dialog->isVisible())
                dialogSeen = true;
            if (whileRunning)
                whileRunning(dialog && dialog->isVisible() ? dialog : nullptr);
        });
        poll.start();
        QTest::mouseClick(form->refreshButton, Qt::LeftButton);
        AwaitRefreshed();
        poll.stop();
    }

    FakeSite xs520 { Xs520Page() };
    FakeSite wx79 { Wx79Page() };
    int ticksDuringRefresh = 0;
    bool dialogSeen = false;
};

TEST_F(RefreshTest, FetchesTheSelectedListShowsItAndStoresItByteForByte)
{
    MakeFormOnFakeSites();
    SelectList(kXs520, 2); // 周点击榜, list number 3
    ASSERT_EQ(messages.Texts(), std::vector<QString> { kNoData });
    messages.shown.clear();

    PressRefresh();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(dialogSeen); // a quick answer needs no progress dialog
    EXPECT_EQ(xs520.Requests(), std::vector<std::string> { "/Book/ShowBookTop.aspx?id=3" });
    EXPECT_EQ(EntriesOf(List("Right_xs520")), Xs520Entries());
    EXPECT_EQ(form->CurrentSiteFolder, G("小说520"));
    EXPECT_EQ(form->CurrentListName, G("周点击榜"));
    const BookList expected = Xs520Entries();
    EXPECT_EQ(ReadWholeFile(DataRoot() + "小说520/周点击榜.txt"), expected[0] + "\r\n" + expected[1] + "\r\n");

    // Choosing the list again shows what the refresh showed, without a fetch.
    SelectList(kXs520, 0);
    SelectList(kXs520, 2);
    EXPECT_EQ(EntriesOf(List("Right_xs520")), Xs520Entries());
    EXPECT_EQ(xs520.Requests().size(), 1u);
}

TEST_F(RefreshTest, WithoutASelectedListNothingIsFetchedOrWritten)
{
    MakeFormOnFakeSites();
    ShowPage(kXs520);
    PressRefresh();
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kChooseList });
    EXPECT_TRUE(xs520.Requests().empty());
    EXPECT_FALSE(FolderExists(DataRoot() + "小说520"));
    EXPECT_TRUE(EntriesOf(List("Right_xs520")).empty());
    EXPECT_TRUE(form->CurrentSiteFolder.empty());
}

TEST_F(RefreshTest, FailedFetchShowsAndStoresNone)
{
    struct Case {
        const char* name;
        bool refused;
        int status;
    };
    for (const Case& c : { Case { "connection refused", true, 0 }, Case { "server error", false, 500 },
             Case { "not found", false, 404 } }) {
        SCOPED_TRACE(c.name);
        xs520.AnswerWith(c.refused ? 200 : c.status);
        const std::string host = c.refused ? "127.0.0.1:" + std::to_string(RefusedPort()) : xs520.server.host();
        MakeForm("HostXs520=" + host + "\n");
        SelectList(kXs520, 10); // 全本回顾榜
        PressRefresh();
        EXPECT_EQ(EntriesOf(List("Right_xs520")), BookList { G("没有") });
        EXPECT_EQ(ReadWholeFile(DataRoot() + "小说520/全本回顾榜.txt"), G("没有") + "\r\n");
        SelectList(kXs520, 0);
        SelectList(kXs520, 10);
        EXPECT_EQ(EntriesOf(List("Right_xs520")), BookList { G("没有") });
        form.reset();
    }
}

TEST_F(RefreshTest, UsesTheActivePagesOwnSelectionAndFile)
{
    MakeFormOnFakeSites();
    SelectList(kWx79, 4); // B: 79文学网, 月推荐榜 (list number 5)
    SelectList(kXs520, 0); // A: 小说520, 总点击榜
    ASSERT_EQ(form->CurrentSiteFolder, G("小说520"));
    ShowPage(kWx79);
    PressRefresh();
    EXPECT_EQ(wx79.Requests(), std::vector<std::string> { "/Book/ShowBookTop.aspx?id=5" });
    EXPECT_TRUE(xs520.Requests().empty());
    EXPECT_EQ(EntriesOf(List("Right_79wx")), BookList { kWx79Entry });
    EXPECT_EQ(ReadWholeFile(DataRoot() + "79文学网/月推荐榜.txt"), kWx79Entry + "\r\n");
    EXPECT_FALSE(FileExists(DataRoot() + "小说520/总点击榜.txt"));
    EXPECT_EQ(form->CurrentSiteFolder, G("79文学网"));
    EXPECT_EQ(form->CurrentListName, G("月推荐榜"));
}

TEST_F(RefreshTest, CancelLeavesTheStoredListAsItWasAndShowsItAgain)
{
    MakeFormOnFakeSites();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    const std::string stored = G("『旧的一本』") + "\r\n" + G("『旧的二本』") + "\r\n";
    WriteFileAtomic(StoredPath(kXs520, 0), stored);
    SelectList(kWx79, 1);
    SelectList(kXs520, 0);
    ShowPage(kWx79);
    ShowPage(kXs520);
    form->CurrentListName = G("别的"); // whatever it holds, a cancelled refresh keeps it
    messages.shown.clear();
    xs520.Hold(true);

    QString title, label, button;
    PressRefresh([&](QProgressDialog* dialog) {
        if (!dialog || !button.isEmpty())
            return;
        // The list is emptied while the fetch runs, as at the start of every refresh.
        EXPECT_TRUE(EntriesOf(List("Right_xs520")).empty());
        title = dialog->windowTitle();
        label = dialog->findChild<QLabel*>()->text();
        // The rest of the window takes no input meanwhile.
        ClickRow(List("Left_xs520"), 5);
        EXPECT_EQ(List("Left_xs520")->SelectedRow(), 0);
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        button = cancel->text();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    xs520.Hold(false);

    EXPECT_EQ(button, "取消");
    EXPECT_EQ(title, gui::ApplicationTitle());
    EXPECT_TRUE(label.contains("总点击榜")) << label.toStdString();
    EXPECT_GE(ticksDuringRefresh, 20); // the window's thread ran on throughout
    EXPECT_EQ(xs520.Requests().size(), 1u);
    EXPECT_EQ(ReadWholeFile(StoredPath(kXs520, 0)), stored);
    EXPECT_EQ(EntriesOf(List("Right_xs520")), (BookList { G("『旧的一本』"), G("『旧的二本』") }));
    EXPECT_EQ(form->CurrentListName, G("别的"));
    EXPECT_TRUE(messages.shown.empty());
    // The next refresh works as ever.
    PressRefresh();
    EXPECT_EQ(EntriesOf(List("Right_xs520")), Xs520Entries());
}

TEST_F(RefreshTest, ClosingTheWindowDuringARefreshCancelsIt)
{
    MakeFormOnFakeSites();
    SelectList(kXs520, 3);
    messages.shown.clear();
    xs520.Hold(true);
    bool closed = false;
    PressRefresh([&](QProgressDialog* dialog) {
        if (dialog && !closed) {
            closed = true;
            form->close();
        }
    });
    xs520.Hold(false);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_FALSE(FileExists(StoredPath(kXs520, 3)));
    EXPECT_TRUE(EntriesOf(List("Right_xs520")).empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RefreshTest, CloseFromTheWindowManagerDuringARefreshCancelsItAndCloses)
{
    MakeFormOnFakeSites();
    SelectList(kXs520, 3);
    messages.shown.clear();
    xs520.Hold(true);
    bool asked = false;
    QElapsedTimer timer;
    timer.start();
    PressRefresh([&](QProgressDialog* dialog) {
        if (dialog && !asked) {
            asked = true;
            // What the window manager sends when the user closes the main window.
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(form->windowHandle());
        }
    });
    EXPECT_LT(timer.elapsed(), 10000); // not the 20 s the site holds its answer
    xs520.Hold(false);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_FALSE(FileExists(StoredPath(kXs520, 3)));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RefreshTest, FailedSaveIsReportedAndTheEntriesStayShown)
{
    MakeFormOnFakeSites();
    SelectList(kXs520, 0);
    messages.shown.clear();
    // The save creates a missing folder; a file in its place makes it fail.
    ASSERT_EQ(::rmdir((DataRoot() + "小说520").c_str()), 0);
    WriteFileAtomic(DataRoot() + "小说520", "");
    PressRefresh();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("读写文件失败：\nCannot create the folder")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(EntriesOf(List("Right_xs520")), Xs520Entries());
    EXPECT_FALSE(FolderExists(DataRoot() + "小说520"));
}

} // namespace
} // namespace shuhai::testing
