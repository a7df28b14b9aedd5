// The window as it opens: controls, captions, layout, menus and the forum page.
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/list_filter.h"
#include "form_fixture.h"

namespace shuhai::testing {
namespace {

// Opens the window on a fresh data folder and compares its controls with fixed tables and with the
// site table it was built from. Captions, sizes and menus are checked as they stand after
// MakeForm; text and tabs are also checked under other fonts by counting dark pixels and looking
// at tab positions. The helpers measure or send events and leave the judging to the tests. Tests
// that change the application's font put it back at the end, since the whole process shares it.
QString Spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

using WindowTest = FormTest;

TEST_F(WindowTest, OpensOnTheSearchPageWithEverythingEmpty)
{
    MakeForm();
    EXPECT_EQ(form->objectName(), "Form1");
    // The comparison is exact, so the eighteen spaces at the end count as part of the title.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("书海观潮台V1.4  for 墨舟书房V1.3.9及以上版本") + Spaces(18));
    EXPECT_EQ(form->pages->currentIndex(), form->SearchPage());
    EXPECT_EQ(form->pages->currentWidget()->objectName(), "TabSheet14");

    EXPECT_TRUE(form->byTitle->isChecked());
    EXPECT_FALSE(form->byAuthor->isChecked());
    // The first engine is ticked at the start and the others are not.
    for (const QCheckBox* box : form->engineBoxes)
        EXPECT_EQ(box->isChecked(), box == form->engineBoxes[0]) << box->objectName().toStdString();
    EXPECT_TRUE(form->searchKeyword->text().isEmpty());

    EXPECT_TRUE(form->detailMemo->toPlainText().isEmpty());
    EXPECT_TRUE(form->scratchMemo->toPlainText().isEmpty());
    EXPECT_FALSE(form->scratchMemo->isVisible());
    for (int page = 1; page < form->SearchPage(); ++page) {
        EXPECT_EQ(form->BookList(page)->model()->rowCount(), 0) << page;
        EXPECT_EQ(form->LeftList(page)->SelectedRow(), -1) << page;
    }
    EXPECT_EQ(form->DataRoot, DataRoot());
    EXPECT_TRUE(form->CurrentSiteFolder.empty());
    EXPECT_TRUE(form->CurrentListName.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WindowTest, PointsTheBrowserAtTheForumOfTheConfiguredHost)
{
    MakeForm("HostForum=forum.example.test:8080\n");
    // One entry means the forum was loaded once, without the reader asking for it.
    ASSERT_EQ(browser->navigations.size(), 1u);
    EXPECT_EQ(browser->navigations[0], "http://forum.example.test:8080/forum-3-1.html");
    EXPECT_EQ(browser->objectName(), "WebBrowser1");
    EXPECT_EQ(browser->parentWidget(), form->forumTab);
}

TEST_F(WindowTest, BadHostsFileIsReportedAndTheDefaultsApply)
{
    MakeForm("HostForum=forum.example.test\nHostXs520=a/b\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("主机设置有误")))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("a/b")) << messages.shown[0].text.toStdString();
    // One unusable value drops the whole file: the forum host on the first line was good, yet the
    // default host is loaded.
    ASSERT_EQ(browser->navigations.size(), 1u);
    EXPECT_EQ(browser->navigations[0], "http://forum.shuhai.invalid/forum-3-1.html");
}

TEST_F(WindowTest, AHostSettingOfNoSiteIsNamedAndTheOtherLinesApply)
{
    MakeForm("HostNowhere=x\nHostForum=forum.example.test\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("主机设置中以下几行没有网站使用")))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("hosts.ini:1: unknown host setting \"HostNowhere\""))
        << messages.shown[0].text.toStdString();
    // An unknown name is milder than a bad value: the line is reported, and the forum host on the
    // next line still applies.
    ASSERT_EQ(browser->navigations.size(), 1u);
    EXPECT_EQ(browser->navigations[0], "http://forum.example.test/forum-3-1.html");
}

TEST_F(WindowTest, HasThePagesOfItsSitesInOrderWithTheirSheetsAndLists)
{
    MakeForm();
    // The site pages lie between the forum and the search page, as the site table has them.
    const std::vector<Site>& sites = form->Sites().sites;
    // The forum takes page 0 and the sites follow from 1, so twelve sites would put the search
    // page at 13 and make 14 pages.
    const int searchPage = static_cast<int>(sites.size()) + 1;
    ASSERT_EQ(form->pages->count(), searchPage + 1);
    EXPECT_EQ(form->SearchPage(), searchPage);
    EXPECT_EQ(form->pages->widget(0)->objectName(), "TabSheet1");
    EXPECT_EQ(form->pages->tabText(0), QStringLiteral("3号驿站"));
    EXPECT_EQ(form->pages->widget(searchPage)->objectName(), "TabSheet14");
    EXPECT_EQ(form->pages->tabText(searchPage), QStringLiteral("驿站搜书通道"));
    for (const Site& site : sites) {
        SCOPED_TRACE(site.key);
        const int i = site.page;
        EXPECT_EQ(form->pages->widget(i)->objectName().toStdString(), site.tabSheetName);
        EXPECT_EQ(form->pages->tabText(i).toStdString(), GbkToUtf8(site.caption));
        // The page is shown before anything is measured, because a tab page that has not been
        // shown has no final layout, and the widths and row heights below would be wrong.
        ShowPage(i);
        const QString key = QString::fromStdString(site.key);
        auto* left = form->findChild<ListBox*>(QStringLiteral("Left_") + key);
        auto* right = form->findChild<ListBox*>(QStringLiteral("Right_") + key);
        auto* splitter = form->findChild<QSplitter*>(QString::fromStdString(site.splitterName));
        // The pointers are used from here on, so a missing control has to end the test instead of
        // crashing it.
        ASSERT_TRUE(left && right && splitter);
        EXPECT_EQ(left, form->LeftList(i));
        EXPECT_EQ(right, form->BookList(i));
        EXPECT_TRUE(form->pages->widget(i)->isAncestorOf(splitter));
        EXPECT_EQ(splitter->widget(0), left);
        // The book list fills the second pane, under its filter box.
        EXPECT_EQ(splitter->widget(1), right->parentWidget());
        EXPECT_TRUE(splitter->widget(1)->findChild<gui::ListFilterBox*>());
        EXPECT_EQ(splitter->handleWidth(), 3);
        EXPECT_EQ(left->width(), site.leftWidth);
        EXPECT_EQ(left->model()->rowCount(), static_cast<int>(site.lists.size()));
        // Rows of one height for the font, drawn as the list names in UTF-8.
        EXPECT_EQ(left->visualRect(left->model()->index(0, 0)).height(), gui::RowHeightFor(left->font()));
        EXPECT_EQ(left->model()->index(0, 0).data().toString().toStdString(), GbkToUtf8(site.lists[0]));
    }
}

// Pixels of `image` inside `rect` darker than mid-grey: the ink of the text.
int InkIn(const QImage& image, const QRect& rect)
{
    int ink = 0;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <= in both
    // loops. The rectangle must lie within the image, as pixel() has no valid result outside it.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

// The ink of `text` in `font` drawn with room to spare on every side.
int FreeInk(const QFont& font, const QString& text)
{
    // At the largest size used, 36 pixels, a name of nine characters needs about 324 pixels, so
    // neither the width nor the height of this image cuts it.
    QImage image(2000, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(2, 0, 2000, 400), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // Painting has to be finished before the pixels are read.
    painter.end();
    return InkIn(image, image.rect());
}

TEST_F(WindowTest, RowsShowTheWholeGlyphAtEveryFontSize)
{
    MakeForm();
    // The desktop's font is the window's: no size of its own.
    EXPECT_EQ(form->font(), QApplication::font());
    ShowPage(2);
    ListBox* left = form->LeftList(2);
    const QString name = QStringLiteral("总排行榜_所有分类");
    // FreeInk draws this name by itself, so the two ink counts can be compared only if the row
    // really holds it.
    ASSERT_EQ(left->model()->index(0, 0).data().toString(), name);
    left->setFixedWidth(600); // the whole name, so that only the height can cut it
    // 0 leaves the desktop's font as it is; the other values are pixel sizes.
    for (const int pixels : { 0, 8, 10, 12, 13, 16, 24, 36 }) {
        SCOPED_TRACE(pixels);
        QFont font = QApplication::font();
        if (pixels > 0)
            font.setPixelSize(pixels);
        form->setFont(font);
        // A view may put off its layout after a font change. Doing it now makes visualRect give
        // the row height for the new font.
        left->doItemsLayout();
        const QRect row = left->visualRect(left->model()->index(0, 0));
        EXPECT_GE(row.height(), 13);
        if (pixels > 0 && pixels <= 8) {
            EXPECT_EQ(row.height(), 13) << "a small font keeps the classic rows";
        }
        // visualRect is in viewport coordinates, so the viewport is grabbed and not the list with
        // its frame.
        const QImage shown = left->viewport()->grab().toImage();
        const int free = FreeInk(left->font(), name);
        ASSERT_GT(free, 0);
        // A row that cuts the glyphs loses ink. Two per cent is allowed for differences in
        // drawing: 500 dark pixels drawn freely ask for at least 490 in the row. The
        // multiplication comes first because 98 / 100 alone is 0 in whole numbers.
        EXPECT_GE(InkIn(shown, row), free * 98 / 100) << "row " << row.height() << " px";
    }
}

// True when every tab of the page control shows whole, without scrolling.
bool AllTabsShown(const QTabWidget* pages)
{
    const QTabBar* bar = pages->tabBar();
    // Qt's tab bar keeps its scroll buttons as child tool buttons and shows them when the tabs
    // need more room than there is.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>())
        if (scroll->isVisible())
            return false;
    for (int i = 0; i < bar->count(); ++i)
        if (!bar->rect().contains(bar->tabRect(i)))
            return false;
    // A bar that has been scrolled has its first tab starting left of 0.
    return bar->tabRect(0).left() == 0;
}

TEST_F(WindowTest, AllTabsFitTheStartSize)
{
    struct Case {
        int points; // 0: the desktop's font
        bool classicWidth;
        bool fits;
    };
    const QFont desktop = QApplication::font();
    // The desktop's font keeps the classic width of 967. At 11 points the window grows until the
    // tabs fit. At 24 points it grows too, but the screen limits it and the tabs still do not fit.
    for (const Case& c : { Case { 0, true, true }, Case { 11, false, true }, Case { 24, false, false } }) {
        SCOPED_TRACE(c.points);
        QFont font = desktop;
        if (c.points > 0)
            font.setPointSize(c.points);
        // Set before MakeForm, because the start width depends on the font in force when the
        // window is made.
        QApplication::setFont(font);
        MakeForm();
        // The start width has to stay at least 10 pixels below what the screen offers.
        const int room = form->screen()->availableGeometry().width() - 10;
        if (c.classicWidth) {
            EXPECT_EQ(form->width(), 967);
        } else {
            EXPECT_GT(form->width(), 967);
            EXPECT_LE(form->width(), room);
        }
        EXPECT_EQ(AllTabsShown(form->pages), c.fits);
        // Narrower than the tabs need: the scroll buttons come.
        form->resize(500, form->height());
        // Lets the events of the resize run, so the tab bar is laid out for the new width before
        // it is looked at.
        QTest::qWait(0);
        EXPECT_FALSE(AllTabsShown(form->pages));
        form.reset();
    }
    // The checks in the loop are EXPECTs, which carry on after a failure, so the font is restored
    // even then.
    QApplication::setFont(desktop);
}

// At one and a half times the desktop's font on a 1280 x 800 screen, the window and its
// frame start inside the part of the screen that windows may take.
TEST_F(WindowTest, StartsInsideTheScreenAtALargeFont)
{
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSizeF(desktop.pointSizeF() * 1.5);
    QApplication::setFont(large);
    MakeForm();
    QCoreApplication::processEvents();
    const QRect room = form->screen()->availableGeometry();
    // The frame takes in the title bar and borders, which geometry() leaves out; a window that
    // fits without them could still reach off the screen.
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " in " << room.width() << "x" << room.height();
    // The window goes first, so that restoring the font does not lay it out again.
    form.reset();
    QApplication::setFont(desktop);
}

TEST_F(WindowTest, SameTwelveListsOnBothShowBookTopPages)
{
    MakeForm();
    const char* names[] = { "总点击榜", "月点击榜", "周点击榜", "总推荐榜", "月推荐榜", "周推荐榜", "总收藏榜",
        "总字数榜", "原创点击", "新书周榜", "全本回顾榜", "入站时间" };
    // Both sites must offer the same names in the same order, so one table serves for the two
    // lists.
    for (ListBox* list : { List("Left_xs520"), List("Left_79wx") }) {
        ASSERT_EQ(list->model()->rowCount(), 12);
        for (int row = 0; row < 12; ++row) {
            EXPECT_EQ(list->model()->index(row, 0).data().toString(), QString::fromUtf8(names[row]));
            // The item keeps the GBK bytes that name its file.
            EXPECT_EQ(list->model()->index(row, 0).data(gui::EntryListModel::kBytesRole).toByteArray().toStdString(),
                G(names[row]));
        }
    }
}

TEST_F(WindowTest, TopStripAndSearchPageControls)
{
    MakeForm();
    EXPECT_EQ(form->topStrip->height(), 55);
    EXPECT_EQ(form->topStrip->width(), form->width());
    EXPECT_EQ(form->refreshPanel->width(), 135);
    EXPECT_EQ(form->refreshButton->text(), "更新数据");
    EXPECT_EQ(form->refreshButton->geometry(), QRect(0, 0, 135, 53));
    EXPECT_EQ(form->detailMemo->parentWidget(), form->topStrip);
    // The memo starts where the refresh panel, 135 wide, ends.
    EXPECT_EQ(form->detailMemo->geometry().left(), 135);
    EXPECT_EQ(form->detailMemo->height(), 53);
    EXPECT_EQ(form->detailMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->detailMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(form->detailMemo->isReadOnly());

    struct Control {
        const char* name;
        QString caption;
        QRect geometry;
    };
    // Positions are relative to the search page, which the loop checks to be each control's
    // parent. The spaces that end some captions are part of the text and are compared too.
    const Control controls[] = {
        { "Edit1", "", { 176, 32, 313, 21 } },
        { "RadioButton1", "书名" + Spaces(9), { 216, 80, 113, 33 } },
        { "RadioButton2", "作者" + Spaces(11), { 368, 80, 113, 33 } },
        { "CheckBox1", "快眼看书" + Spaces(8), { 180, 130, 177, 33 } },
        { "CheckBox2", "多玩文学博客" + Spaces(12), { 180, 180, 257, 33 } },
        { "CheckBox3", "飞库网" + Spaces(6), { 180, 230, 121, 33 } },
        { "CheckBox4", "言情小说吧" + Spaces(10), { 180, 280, 161, 41 } },
        { "CheckBox5", "卓越网" + Spaces(6), { 180, 330, 113, 33 } },
        { "CheckBox6", "当当网" + Spaces(6), { 180, 380, 105, 41 } },
        { "Button1", "搜索", { 392, 136, 105, 137 } },
        { "Button2", "《云海孤舟》", { 600, 136, 137, 49 } },
        { "Button3", "给作者报告软件错误。。", { 600, 208, 313, 57 } },
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = form->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), form->searchTab);
        EXPECT_EQ(w->geometry(), c.geometry);
        // Edit1 is no button, so the cast gives null and its caption is not compared; the radio
        // buttons, check boxes and push buttons go through here.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    // One radio group: choosing the author mode clears the title mode.
    QTest::mouseClick(form->byAuthor, Qt::LeftButton);
    EXPECT_TRUE(form->byAuthor->isChecked());
    EXPECT_FALSE(form->byTitle->isChecked());
}

TEST_F(WindowTest, PopupMenusHoldTheirItemsWithTags)
{
    MakeForm();
    // The tag is the number kept in the action's data. An action without data reads as 0, so 0 in
    // the tables also fits items that carry none.
    struct Item {
        const char* name;
        QString caption;
        int tag;
        bool separator;
    };
    const Item menu1[] = { { "N2", "发送到小说阅读器", 0, false }, { "N4", "读取书名到剪贴板", 2, false },
        { "N3", "", 0, true }, { "N1", "搜寻实体书", 0, false }, { "NHistory", "", 0, true },
        { "NFind", "在所有榜单中查找", 0, false }, { "NTrend", "排名走势", 0, false }, { "NFollowItems", "", 0, true },
        { "NFollow", "关注此书", 0, false }, { "NFollows", "关注…", 0, false }, { "NExport", "导出榜单…", 0, false } };
    const Item menu2[] = { { "N5", "全选", 0, false }, { "N6", "全部复制", 0, false } };
    // A wrong count leaves this lambda at once, before the loop could index past either list. The
    // ASSERT returns from the lambda alone, so the other menu is still checked.
    const auto check = [](QMenu* menu, const Item* items, size_t count) {
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(static_cast<size_t>(actions.size()), count);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(items[i].name);
            EXPECT_EQ(actions[i]->objectName(), items[i].name);
            EXPECT_EQ(actions[i]->isSeparator(), items[i].separator);
            // Separators have no caption to compare; their name, kind and tag are checked like the
            // rest.
            if (!items[i].separator) {
                EXPECT_EQ(actions[i]->text(), items[i].caption);
            }
            EXPECT_EQ(actions[i]->data().toInt(), items[i].tag);
        }
    };
    EXPECT_EQ(form->bookMenu->objectName(), "PopupMenu1");
    EXPECT_EQ(form->memoMenu->objectName(), "PopupMenu2");
    check(form->bookMenu, menu1, std::size(menu1));
    check(form->memoMenu, menu2, std::size(menu2));
}

// Which popup menu a right click on `target` opens (nullptr: none).
QMenu* MenuOpenedBy(TForm1& form, QWidget* target)
{
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    // sendEvent returns when the event has been handled, so a menu that opened is visible on the
    // next lines. This works because the menu does not hold up its caller until it is closed, as
    // QMenu::exec would.
    QApplication::sendEvent(target, &event);
    QMenu* opened = nullptr;
    // The menu found is hidden again, or the next call would take it for the one it opened itself.
    for (QMenu* menu : { form.bookMenu, form.memoMenu }) {
        if (menu->isVisible()) {
            opened = menu;
            menu->hide();
        }
    }
    return opened;
}

TEST_F(WindowTest, RightClicksOpenTheMenuOfWhatIsClicked)
{
    MakeForm();
    ShowPage(6);
    // A scroll area's mouse and menu events arrive at its viewport, so that is the target for the
    // lists and the memo, while the strip and the button are sent theirs directly.
    EXPECT_EQ(MenuOpenedBy(*form, List("Right_xs520")->viewport()), form->bookMenu);
    EXPECT_EQ(MenuOpenedBy(*form, List("Left_xs520")->viewport()), nullptr);
    EXPECT_EQ(MenuOpenedBy(*form, form->topStrip), form->bookMenu);
    EXPECT_EQ(MenuOpenedBy(*form, form->refreshButton), form->bookMenu);
    EXPECT_EQ(MenuOpenedBy(*form, form->detailMemo->viewport()), form->memoMenu);
    // The list on page 12 is tried as well, after its page is brought to the front, to show that
    // the menu is not tied to a single site page.
    ShowPage(12);
    EXPECT_EQ(MenuOpenedBy(*form, List("Right_BookSky")->viewport()), form->bookMenu);
}

TEST_F(WindowTest, CloseEndsTheWindowWithOnlyItsSettingsWritten)
{
    MakeForm();
    form->close();
    EXPECT_FALSE(form->isVisible());
    QDir root(QString::fromStdString(DataRoot()));
    // AllEntries takes in folders as well as files, so a folder created during a plain open and
    // close would fail this check. QDir sorts by name unless told otherwise, which gives the order
    // expected here.
    EXPECT_EQ(root.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), (QStringList { "hosts.ini", "window.ini" }));
}

} // namespace
} // namespace shuhai::testing
