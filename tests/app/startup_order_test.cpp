// What the window leaves until its first frame is on the screen (the forum's web view, the
// controls of the site pages not on show), and what it still does before: the forum page
// starts loading unasked, the page and list of the last run come back filled.
#include <set>
#include <string>
#include <vector>

#include <QEvent>
#include <QUrl>

#include "form_fixture.h"

namespace shuhai::testing {
namespace {

constexpr int kXs520 = 6;

// The window's start-up in order: its first paint (with the list boxes it held then and
// the rows of 小说520's book list), the forum's view made, the pages loaded into it.
class StartupLog final : public QObject {
public:
    std::vector<std::string> events;
    std::set<std::string> listsAtFirstPaint;
    int xs520RowsAtFirstPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_ && watched->objectName() == QStringLiteral("Form1")) {
            painted_ = true;
            events.push_back("painted");
            for (const ListBox* list : watched->findChildren<ListBox*>())
                listsAtFirstPaint.insert(list->objectName().toStdString());
            if (const auto* books = watched->findChild<ListBox*>(QStringLiteral("Right_xs520")))
                xs520RowsAtFirstPaint = books->model()->rowCount();
        }
        return false;
    }

private:
    bool painted_ = false;
};

class StartupOrderTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        qApp->installEventFilter(&log);
        // The browser of the product, with a stand-in for the web engine's view.
        browserFactory = [this](QWidget* parent) {
            return new gui::WebEngineBrowser(parent, [this](QWidget* browser) {
                log.events.push_back("view made");
                view = new QWidget(browser);
                return gui::WebView { view,
                    [this](const QUrl& url) { log.events.push_back("load " + url.toString().toStdString()); } };
            });
        };
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&log);
        FormTest::TearDown();
    }

    StartupLog log;
    QWidget* view = nullptr;
};

TEST_F(StartupOrderTest, TheForumsViewIsMadeAfterTheFirstFrameAndLoadsTheForumUnasked)
{
    MakeForm("HostForum=forum.example.test:8080\n");
    ASSERT_TRUE(WaitUntil([&] { return log.events.size() >= 3; }));
    EXPECT_EQ(log.events,
        (std::vector<std::string> { "painted", "view made", "load http://forum.example.test:8080/forum-3-1.html" }));
    // The reader stays on the search page; the view fills the forum's tab.
    EXPECT_EQ(form->pages->currentIndex(), form->SearchPage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), form->forumBrowser);
    EXPECT_EQ(form->forumBrowser->parentWidget(), form->forumTab);

    // Asked again (更新数据 on the forum page), the same view loads the page again.
    ShowPage(gui::kForumPage);
    QTest::mouseClick(form->refreshButton, Qt::LeftButton);
    EXPECT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events.back(), "load http://forum.example.test:8080/forum-3-1.html");
}

TEST_F(StartupOrderTest, OnlyThePageOnShowHasItsControlsInTheFirstFrame)
{
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 2), G("『甲』") + "\r\n" + G("『乙』") + "\r\n");
    WriteFileAtomic(DataRoot() + "window.ini", "[window]\npage=6\n[list]\npage=6\nrow=2\n");
    MakeForm();
    // The page of the last run, with its list filled, is painted in the first frame.
    EXPECT_EQ(log.listsAtFirstPaint, (std::set<std::string> { "Left_xs520", "Right_xs520" }));
    EXPECT_EQ(log.xs520RowsAtFirstPaint, 2);
    // Every other page has its controls, named as ever, by the time the frame is shown.
    for (const Site& site : sites.sites) {
        const QString key = QString::fromStdString(site.key);
        EXPECT_NE(form->findChild<ListBox*>(QStringLiteral("Left_") + key), nullptr) << site.key;
        EXPECT_NE(form->findChild<ListBox*>(QStringLiteral("Right_") + key), nullptr) << site.key;
    }
    EXPECT_EQ(form->LeftList(kXs520)->SelectedRow(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace shuhai::testing
