// The window comes back where the reader left it: page, list, geometry and splitters,
// and a missing or damaged settings file gives the usual start.
#include <unistd.h>

#include <QSplitter>
#include <QTabWidget>

#include "form_fixture.h"

namespace shuhai::testing {
namespace {

// Changes the window's page, list, size and splitters, closes it, makes a new one on the same data
// folder and compares the two. The state travels through window.ini, so each round needs close()
// to write the file and then form.reset() before the next MakeForm. The second test writes
// unusable settings by hand instead and expects the same start as with no file.
constexpr int kXs520 = 6;
constexpr int kWx79 = 10;

class WindowStateTest : public FormTest {
protected:
    std::string StateFile() const { return DataRoot() + "window.ini"; }

    // The start state the window has without a settings file.
    void ExpectStartState()
    {
        EXPECT_EQ(form->pages->currentIndex(), form->SearchPage());
        EXPECT_EQ(form->width(), 967);
        EXPECT_EQ(form->height(), 577);
        // Page 0 is the forum and the last page is the search page, so the pages with lists run
        // from 1 up to the one before it.
        for (int page = 1; page < form->SearchPage(); ++page) {
            EXPECT_EQ(form->LeftList(page)->SelectedRow(), -1) << page;
            EXPECT_EQ(form->BookList(page)->model()->rowCount(), 0) << page;
        }
        // Splitter1 is on page 2, and a page has to be shown before its splitter has laid out its
        // panes. value(0) gives 0 instead of failing if there are no sizes.
        ShowPage(2);
        EXPECT_EQ(form->findChild<QSplitter*>("Splitter1")->sizes().value(0), 169);
        EXPECT_TRUE(form->CurrentSiteFolder.empty());
        EXPECT_TRUE(messages.shown.empty());
    }
};

TEST_F(WindowStateTest, PageListGeometryAndSplittersComeBack)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 2), G("『甲』") + "\r\n" + G("『乙』") + "\r\n");
    SelectList(kXs520, 2);
    ShowPage(2);
    form->findChild<QSplitter*>("Splitter1")->setSizes({ 230, 700 });
    ShowPage(kWx79);
    form->resize(1100, 650);
    form->move(40, 30);
    const QRect geometry = form->geometry();
    form->close();
    form.reset();

    MakeForm();
    EXPECT_EQ(form->pages->currentIndex(), kWx79);
    EXPECT_EQ(form->geometry(), geometry);
    // The selected list is on page 6 although the window was closed on page 10: the two are
    // remembered apart.
    EXPECT_EQ(form->LeftList(kXs520)->SelectedRow(), 2);
    EXPECT_EQ(EntriesOf(form->BookList(kXs520)), (BookList { G("『甲』"), G("『乙』") }));
    EXPECT_EQ(form->CurrentSiteFolder, G("小说520"));
    EXPECT_EQ(form->CurrentListName, G("周点击榜"));
    ShowPage(2);
    EXPECT_EQ(form->findChild<QSplitter*>("Splitter1")->sizes().value(0), 230);
    ShowPage(kXs520);
    // This splitter was not moved, so it must not take over the 230 of Splitter1.
    EXPECT_EQ(form->findChild<QSplitter*>("Splitter7")->sizes().value(0), 145);
    EXPECT_TRUE(messages.shown.empty());

    // A page not shown in a run keeps the width of the run before.
    form->close();
    form.reset();
    MakeForm();
    ShowPage(kWx79);
    form->close();
    form.reset();
    MakeForm();
    ShowPage(2);
    EXPECT_EQ(form->findChild<QSplitter*>("Splitter1")->sizes().value(0), 230);

    // A list whose stored copy has gone comes back selected and empty, without a word.
    ASSERT_EQ(::unlink(StoredPath(kXs520, 2).c_str()), 0);
    form->close();
    form.reset();
    MakeForm();
    EXPECT_EQ(form->LeftList(kXs520)->SelectedRow(), 2);
    EXPECT_TRUE(EntriesOf(form->BookList(kXs520)).empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WindowStateTest, MissingOrDamagedSettingsGiveTheUsualStart)
{
    const std::pair<const char*, std::string> cases[] = {
        { "garbage", std::string("\x00\xFF\xFE[[[\n=\n\x01", 10) },
        { "page out of range", "[window]\npage=99\n[list]\npage=-1\nrow=0\n" },
        { "not numbers",
            "[window]\npage=abc\ngeometry=nonsense\n[list]\npage=x\nrow=y\n"
            "[splitters]\nSplitter1=wide\n" },
        { "row beyond the list", "[list]\npage=6\nrow=12\n" },
        { "list on the search page", "[list]\npage=" + std::to_string(LoadSites({}).sites.size() + 1) + "\nrow=0\n" },
        { "splitter widths out of range", "[splitters]\nSplitter1=-5\nSplitter2=99999999\n" },
        { "empty", "" },
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        WriteFileAtomic(StateFile(), content);
        MakeForm();
        ExpectStartState();
        form.reset();
    }
    ASSERT_EQ(::unlink(StateFile().c_str()), 0);
    MakeForm();
    ExpectStartState();
}

} // namespace
} // namespace shuhai::testing
