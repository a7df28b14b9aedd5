// The window with site files: a page for an added site, and one message for bad files.
#include <algorithm>

#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

#include "form_fixture.h"
#include "support/loopback_server.h"
#include "support/novel_site.h"

namespace shuhai::testing {
namespace {

// Writes site files into the sites folder under the data root, makes the window and checks what
// became of them. A good file has to give one more page between the built-in sites and the search
// page, which then refreshes and stores its list. Bad files have to be named in a single message
// while the built-in pages stay. The files must be written before MakeForm, because the pages and
// messages are checked straight after it.
class SiteFilesWindow : public FormTest {
protected:
    void WriteSiteFile(const std::string& name, std::string_view text)
    {
        MakeFolders(DataRoot() + "sites");
        WriteFileAtomic(DataRoot() + "sites/" + name, std::string(text));
    }
};

TEST_F(SiteFilesWindow, AnAddedSiteGetsAPageAfterTheLastSiteAndRefreshes)
{
    LoopbackHttpServer server;
    server.http.Get("/top/1.html",
        [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(kNovelPage), "text/html"); });
    server.Start();
    WriteSiteFile("novel.toml", kNovelSiteFile);
    MakeForm("HostForum=forum.example.test\nHostNovel=" + server.host() + "\n");
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();

    QTabWidget* pages = form->pages;
    // LoadSites({}) gives the built-in sites without the added one. Page 0 is the forum, so with
    // three built-in sites the new page would be 4, the search page 5 and the count 6, which is
    // added + 2.
    const int added = static_cast<int>(LoadSites({}).sites.size()) + 1; // after the built-in sites
    ASSERT_EQ(pages->count(), added + 2);
    EXPECT_EQ(pages->tabText(added - 1).toStdString(), GbkToUtf8(LoadSites({}).sites.back().caption));
    EXPECT_EQ(pages->tabText(added), QStringLiteral("新书网"));
    EXPECT_EQ(pages->widget(added)->objectName(), QStringLiteral("TabSheet_novel"));
    EXPECT_EQ(pages->tabText(added + 1), QStringLiteral("驿站搜书通道"));
    EXPECT_EQ(pages->widget(added + 1), form->searchTab);
    EXPECT_EQ(pages->currentIndex(), added + 1);
    EXPECT_NE(form->findChild<QSplitter*>(QStringLiteral("Splitter_novel")), nullptr);
    ASSERT_NE(List("Left_novel"), nullptr);
    EXPECT_EQ(EntriesOf(List("Left_novel")), (BookList { G("总榜"), G("月榜") }));

    // Nothing is stored for this list yet, so selecting it brings the no-data message. Clearing
    // that lets the check after the refresh see new messages alone.
    SelectList(added, 0);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
    messages.shown.clear();
    PressRefreshButton();
    EXPECT_TRUE(messages.shown.empty());
    const BookList want = { G("『天书』   作者:【某人】"), G("『地书』   作者:【无名】") };
    EXPECT_EQ(EntriesOf(List("Right_novel")), want);
    EXPECT_EQ(LoadCacheFile(CacheFilePath(DataRoot(), G("新书网"), G("总榜"))), want);
}

TEST_F(SiteFilesWindow, BadFilesAreListedInOneMessageAndTheSitesStay)
{
    // The value of folder starts at the tenth character of the third line, hence 3:10 in the
    // message below.
    WriteSiteFile("a.toml", "[site]\nkey = \"xs520\"\nfolder = \"..\"\n");
    WriteSiteFile("b.toml", "[site\n");
    MakeForm();
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string text = messages.shown[0].text.toStdString();
    EXPECT_TRUE(text.starts_with("以下网站文件有错，已跳过：\n")) << text;
    EXPECT_NE(text.find(DataRoot() + "sites/a.toml:3:10：文件夹“..”不是安全的单个文件名"), std::string::npos) << text;
    EXPECT_NE(text.find(DataRoot() + "sites/b.toml:1:6：有误："), std::string::npos) << text; // the TOML parser's words
    EXPECT_EQ(text.find(" is not "), std::string::npos) << text;
    const SiteRegistry builtIn = LoadSites({});
    EXPECT_EQ(form->pages->count(), static_cast<int>(builtIn.sites.size()) + 2);
    const auto xs520 = std::find_if(
        builtIn.sites.begin(), builtIn.sites.end(), [](const Site& site) { return site.key == "xs520"; });
    ASSERT_NE(xs520, builtIn.sites.end());
    EXPECT_EQ(EntriesOf(List("Left_xs520")), xs520->lists);
}

} // namespace
} // namespace shuhai::testing
