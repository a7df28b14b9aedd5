// The window's batch refresh and status line: every list of a site or of every site
// stored with progress and cancel, and why a list failed, kept for each list.
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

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
// no anchor, the others a page of one book.
class Wx79Server {
public:
    Wx79Server()
    {
        server.http.Get("/Book/ShowBookTop.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("id");
            if (id == "4")
                res.status = 404;
            else
                res.set_content(id == "7" ? ReadFixture("79wx/00-no-anchor.html") : page, "text/html");
        });
        server.Start();
    }
    const std::string page = ReadFixture("79wx/00-wellformed.html");
    LoopbackHttpServer server;
};

class BatchWindowTest : public FormTest {
protected:
    void MakeFormOn79wx(const std::string& pace)
    {
        MakeForm("HostForum=forum.example.test\nHost79wx=" + site.server.host() + "\n" + pace);
        messages.shown.clear();
    }

    // Triggers `item`; `whileRunning` is called every 20 ms with the dialog while the
    // batch runs (the trigger returns when it has ended).
    void Trigger(QAction* item, const std::function<void(QProgressDialog& dialog)>& whileRunning = {})
    {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = form->findChild<QProgressDialog*>(QStringLiteral("BatchDialog"));
            if (!dialog || !dialog->isVisible())
                return;
            labels.push_back(dialog->labelText());
            if (whileRunning)
                whileRunning(*dialog);
        });
        poll.start();
        item->trigger();
        poll.stop();
    }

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
    // The dialog showed the count and the list being fetched.
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.contains(QRegularExpression(QStringLiteral("^\\d+ / 12\n79文学网 · ")));
    })) << labels.back().toStdString();
    EXPECT_TRUE(messages.shown.empty());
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
    QTest::mouseClick(form->refreshButton, Qt::LeftButton);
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
    Trigger(form->refreshSiteItem, [&](QProgressDialog& dialog) {
        if (!cancelled && dialog.value() >= 3) {
            cancelled = true;
            auto* button = dialog.findChild<QPushButton*>();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("取消"));
            QTest::mouseClick(button, Qt::LeftButton);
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
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(form->Refreshing());
}

TEST(BatchWindowDemo, EverySiteIsStoredFromTheSampleServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SiteRegistry sites = LoadSites({});
    demo::DemoSession session(dir.path().toStdString() + "/", sites.sites, sites.DefaultHosts());
    WriteFileAtomic(session.dataRoot() + "hosts.ini", "MinIntervalMs=0\nMaxPerHost=4\n");
    gui::FormOptions options;
    options.dataDir = session.dataRoot();
    options.demoHosts = session.hostLines();
    options.browser = [](QWidget* parent) { return new RecordingBrowser(parent); };
    MessageRecorder messages;
    options.messages = messages.Box();
    TForm1 form(sites, std::move(options));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.refreshAllItem->trigger();
    for (const Site& site : sites.sites)
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i) {
            const std::string path = RankingList(site, i, form.DataRoot).path();
            EXPECT_TRUE(FileExists(path) && LoadCacheFile(path).size() > 1) << path;
        }
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace shuhai::testing
