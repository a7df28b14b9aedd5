// The main window and the ranking workflow of the site pages.
#include "app/unit1.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/auto_refresh.h"
#include "app/background_job.h"
#include "app/desktop_browser.h"
#include "app/file_dialog.h"
#include "app/follows_window.h"
#include "app/list_history.h"
#include "app/message_box.h"
#include "app/movement_line.h"
#include "app/progress_dialog.h"
#include "app/status_line.h"
#include "app/tab_bar.h"
#include "app/window_state.h"
#include "follow/export.h"
#include "follow/standings.h"
#include "history/book.h"
#include "scan/cache_file.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/batch_refresh.h"
#include "sites/reasons_chinese.h"
#include "sites/refresh.h"
#include "sites/site_table.h"

namespace shuhai::gui {
namespace {

// Builds a window whose tabs are a forum, the registered sites and a search page, and takes a
// ranking list from the click on its name to its books on screen, out of the cache or freshly
// fetched. Site controls are made on demand through LeftList and BookList. Slow work passes
// through StartJob to a single background job, and JobEnded then runs the continuation kept in
// jobEnded_. CurrentSiteFolder and CurrentListName name the list last opened and decide what
// SaveWindowState remembers. Entries are held as GBK bytes and converted for display.
QString Shown(const std::string& gbk)
{
    return QString::fromStdString(GbkToUtf8(gbk));
}

// The window's classic outer width and the width of its client area.
constexpr int kOuterWidth = 977;
// The 10 pixels between the two widths are what FitTheTabs sets aside for the window frame, and a
// splitter without a remembered width shares out these 967 pixels.
constexpr int kClientWidth = 967;

} // namespace

// The later initialisers read options_, not the parameter, which has been moved from by then. A
// desktop browser is made here only when the options bring none, and desktop_ then points at the
// one ownDesktop_ holds. Members are initialised in the order of their declaration, so options_
// has to be declared before the members that read it, and ownDesktop_ before desktop_.
TForm1::TForm1(const SiteRegistry& sites, FormOptions options, QWidget* parent)
    : QWidget(parent)
    , sites_(sites)
    , options_(std::move(options))
    , ownDesktop_(options_.desktop ? nullptr : std::make_unique<XdgDesktopBrowser>(options_.messages))
    , desktop_(options_.desktop ? options_.desktop : ownDesktop_.get())
    , fileDialogs_(options_.fileDialogs ? *options_.fileDialogs : ownFileDialogs_)
    , hosts_(sites_.DefaultHosts())
    , client_(std::make_unique<HttpClient>())
    , downloader_(std::make_unique<HttpClient>(HttpOptions { .useSystemProxy = true }))
    , job_(std::make_unique<BackgroundJob>())
{
    // The start-up resolved the options; what they give is settled before any control
    // is built, and handed on as values.
    DataRoot = options_.dataRoot;
    // The order of these calls matters. The hosts must be settled before StartUp uses them for the
    // search table and the forum address, BindEvents connects the controls that BuildControls
    // makes, and RestoreWindowState switches pages and selects a row, which needs both the
    // controls and their connections.
    ReportSkippedSites();
    ResolveHosts();
    BuildControls();
    BindEvents();
    StartUp();
    RestoreWindowState();
}

TForm1::~TForm1()
{
    // Work still under way is stopped and waited for before what it uses goes.
    job_.reset();
}

// Creates the controls from top to bottom: the strip with button and memo, the tabs, the status
// row, then the menus. The helper objects come before the tabs are filled, since making a site
// page calls history_. Site pages get an empty tab here; MakeSitePage adds their lists later.
void TForm1::BuildControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("书海观潮台V1.4  for 墨舟书房V1.3.9及以上版本") + QString(18, QLatin1Char(' ')));
    // The client area of a 977 x 611 window with the usual frame.
    resize(kClientWidth, 577);
    // No font of the window's own: the desktop's UI font and size, with its CJK
    // fallback, so a reader who has made it larger gets larger text; the list rows
    // grow with it.

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    topStrip = new QFrame(this);
    topStrip->setObjectName(QStringLiteral("Panel1"));
    topStrip->setFixedHeight(55);
    auto* stripLayout = new QHBoxLayout(topStrip);
    stripLayout->setContentsMargins(0, 1, 0, 1);
    stripLayout->setSpacing(0);

    refreshPanel = new QFrame(topStrip);
    refreshPanel->setObjectName(QStringLiteral("Panel2"));
    refreshPanel->setFixedWidth(135);
    refreshButton = new QPushButton(QStringLiteral("更新数据"), refreshPanel);
    refreshButton->setObjectName(QStringLiteral("btn_Renew"));
    // The strip is 55 high and its layout keeps 1 pixel free above and below, which leaves 53 for
    // the button.
    refreshButton->setGeometry(0, 0, 135, 53);
    refreshButton->setAutoDefault(false);
    stripLayout->addWidget(refreshPanel);

    detailMemo = new MemoBox(topStrip);
    detailMemo->setObjectName(QStringLiteral("Memo2"));
    detailMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    detailMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the memo, as in every other field; an entry holds no TAB to type.
    detailMemo->setTabChangesFocus(true);
    stripLayout->addWidget(detailMemo, 1);
    formLayout->addWidget(topStrip);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControlMain"));
    // A site page's controls exist before anything else hears that it shows.
    connect(pages, &QTabWidget::currentChanged, this, &TForm1::MakeSitePage);
    formLayout->addWidget(pages, 1);
    statusLine = new StatusLine(this);
    movementLine_ = new MovementLine(this);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(0);
    statusRow->addWidget(statusLine);
    statusRow->addWidget(movementLine_, 1);
    batchProgress_ = new BatchProgress(this);
    statusRow->addWidget(batchProgress_, 1);
    formLayout->addLayout(statusRow);
    // Takes the tabs and the movement line, so both must exist by now, and it must exist before
    // MakeSitePage builds a page, because that asks it for the right-hand side.
    history_ = new ListHistory(DataRoot, pages, movementLine_, this, Messages());
    follows_ = new FollowsWindow(DataRoot, sites_, this, Messages());
    autoRefresh_ = new AutoRefresh(this);
    history_->SetFollowed([this](const BookFields& book) { return follows_->IsFollowed(book); });

    forumTab = new QWidget;
    forumTab->setObjectName(QStringLiteral("TabSheet1"));
    // Adding the first tab makes it current and emits currentChanged(0) at once; MakeSitePage
    // ignores page 0, so the unfinished window is not touched.
    pages->addTab(forumTab, QStringLiteral("3号驿站"));
    // Page 0: the forum in the embedded browser.
    forumBrowser = options_.browser ? options_.browser(forumTab) : new WebEngineBrowser(forumTab);
    forumBrowser->setObjectName(QStringLiteral("WebBrowser1"));
    auto* forumLayout = new QVBoxLayout(forumTab);
    forumLayout->setContentsMargins(0, 0, 0, 0);
    forumLayout->addWidget(forumBrowser);
    // Site tabs directly follow the forum, in the order of sites_.sites, so the first site is page
    // 1 and has its controls in sitePages_[0]. Other methods use Site::page as a tab index, so
    // that number has to agree with this order.
    for (const Site& site : sites_.sites)
        AddSiteTab(site);
    searchTab = new QWidget;
    searchTab->setObjectName(QStringLiteral("TabSheet14"));
    pages->addTab(searchTab, QStringLiteral("驿站搜书通道"));

    BuildSearchPage();

    scratchMemo = new MemoBox(this);
    scratchMemo->setObjectName(QStringLiteral("Memo1"));
    scratchMemo->hide();

    readerDialog = new OpenFileDialog(fileDialogs_, this);
    readerDialog->setObjectName(QStringLiteral("OpenDialog1"));

    BuildMenus();

    setTabOrder(refreshButton, detailMemo);
    setTabOrder(detailMemo, pages);

    // The window starts on the search page, which needs no site lists; RestoreWindowState may move
    // to another page afterwards.
    pages->setCurrentIndex(SearchPage());
    FitTheTabs();
    // Connected after MakeSitePage, and slots run in the order they were connected, so the
    // splitter of a page shown for the first time exists when this looks for it. SaveWindowState
    // reads sizes from the splitters gathered here.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        for (const QSplitter* splitter : pages->widget(page)->findChildren<QSplitter*>())
            laidOut_.insert(splitter);
    });
}

// Widens the window when its tabs need more than it has, and never narrows it. With 1200 pixels
// needed on a screen 1100 wide, room is 1090 and the window becomes 1090 wide. With a screen of
// 900, room is 890 and the outer std::max keeps the present width.
void TForm1::FitTheTabs()
{
    UseTightTabs(pages);
    // A font larger than the usual one: as wide as all tabs need, within the screen.
    const int needed = WidthForAllTabs(pages);
    if (const QScreen* desktop = screen(); desktop && needed > width()) {
        const int room = desktop->availableGeometry().width() - (kOuterWidth - kClientWidth);
        resize(std::max(width(), std::min(needed, room)), height());
    }
}

// Adds an empty tab and remembers which site it stands for. The list pointers stay null until
// MakeSitePage runs, which is how it tells an unbuilt page. The address of the element in
// sites_.sites is kept, so that vector must not be changed while the window lives.
void TForm1::AddSiteTab(const Site& site)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromStdString(site.tabSheetName));
    pages->addTab(tab, Shown(site.caption));
    sitePages_.push_back(SitePage { &site, tab });
}

// Builds the two lists of a site page the first time they are wanted and does nothing on later
// calls. Forum, search page and the -1 of an empty tab control are turned away first; that test
// has to come before page - 1 is used as an index. It can therefore be called freely before any
// access to a page's lists.
void TForm1::MakeSitePage(int page)
{
    if (page < 1 || page >= SearchPage() || sitePages_[static_cast<size_t>(page - 1)].left != nullptr)
        return;
    SitePage& made = sitePages_[static_cast<size_t>(page - 1)];
    const Site& site = *made.site;
    auto* splitter = new QSplitter(Qt::Horizontal, made.tab);
    splitter->setObjectName(QString::fromStdString(site.splitterName));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    auto* left = new ListBox(splitter);
    left->setObjectName(QStringLiteral("Left_") + QString::fromStdString(site.key));
    left->Items()->SetEntries(site.lists);
    auto* right = new ListBox(splitter);
    right->setObjectName(QStringLiteral("Right_") + QString::fromStdString(site.key));
    splitter->addWidget(left);
    splitter->addWidget(history_->AddSitePage(site, left, right));
    // Extra width from resizing the window goes to the book list; the list of rankings keeps its
    // width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // A remembered width of 200 in a window 967 wide gives 200 and 767. When the window is
    // narrower than the remembered width, std::max keeps the right side's size at 1 instead of a
    // negative number.
    if (const auto restored = leftWidths_.find(splitter->objectName()); restored != leftWidths_.end())
        splitter->setSizes({ restored->second, std::max(1, width() - restored->second) });
    else
        splitter->setSizes({ site.leftWidth, kClientWidth - site.leftWidth });
    made.left = left;
    made.right = right;

    auto* box = new QHBoxLayout(made.tab);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter);
    // Keyboard focus moves from the rankings to the books of the same page.
    setTabOrder(left, right);
    BindSiteLists(left, right);
}

// Called once the first frame is out, so that building the remaining pages does not hold up the
// window. Pages already built by a click or by the restored state are skipped inside MakeSitePage.
void TForm1::MakeEverySitePage()
{
    for (int page = 1; page < SearchPage(); ++page)
        MakeSitePage(page);
}

void TForm1::BindSiteLists(ListBox* left, ListBox* right)
{
    // The lists' menu on the left list, the book menu on the right one.
    left->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, as for any scroll area, so it is mapped through
    // the viewport and not through the list itself.
    connect(left, &QWidget::customContextMenuRequested, this,
        [this, left](const QPoint& pos) { listsMenu->popup(left->viewport()->mapToGlobal(pos)); });
    right->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(right, &QWidget::customContextMenuRequested, this,
        [this, right](const QPoint& pos) { bookMenu->popup(right->viewport()->mapToGlobal(pos)); });
    // Each slot carries its own list, so one set of handlers serves all site pages.
    connect(left, &ListBox::userSelectionChanged, this, [this, left] { Guarded([&] { ShowChosenList(left); }); });
    connect(right, &ListBox::userSelectionChanged, this, [this, right] { Guarded([&] { ShowChosenBook(right); }); });
    connect(right, &ListBox::enterPressed, this, [this, right] { Guarded([&] { SendRowToReader(right); }); });
}

// Places the search controls at fixed coordinates without a layout, so a longer caption needs its
// rectangle changed by hand. The page has to be in the tab control already, as searchTab is the
// parent of everything made here.
void TForm1::BuildSearchPage()
{
    QWidget* page = searchTab;
    searchKeyword = new QLineEdit(page);
    searchKeyword->setObjectName(QStringLiteral("Edit1"));
    searchKeyword->setGeometry(176, 32, 313, 21);

    byTitle = new QRadioButton(QStringLiteral("书名") + QString(9, QLatin1Char(' ')), page);
    byTitle->setObjectName(QStringLiteral("RadioButton1"));
    byTitle->setGeometry(216, 80, 113, 33);
    byTitle->setChecked(true);
    byAuthor = new QRadioButton(QStringLiteral("作者") + QString(11, QLatin1Char(' ')), page);
    byAuthor->setObjectName(QStringLiteral("RadioButton2"));
    byAuthor->setGeometry(368, 80, 113, 33);

    struct Box {
        const char* name;
        QString caption;
        QRect geometry;
    };
    const auto spaces = [](int n) { return QString(n, QLatin1Char(' ')); };
    const Box boxes[] = {
        { "CheckBox1", QStringLiteral("快眼看书") + spaces(8), { 180, 130, 177, 33 } },
        { "CheckBox2", QStringLiteral("多玩文学博客") + spaces(12), { 180, 180, 257, 33 } },
        { "CheckBox3", QStringLiteral("飞库网") + spaces(6), { 180, 230, 121, 33 } },
        { "CheckBox4", QStringLiteral("言情小说吧") + spaces(10), { 180, 280, 161, 41 } },
        { "CheckBox5", QStringLiteral("卓越网") + spaces(6), { 180, 330, 113, 33 } },
        { "CheckBox6", QStringLiteral("当当网") + spaces(6), { 180, 380, 105, 41 } },
    };
    // Adding a row to the table without changing kSearchEngineCount, or the other way round, stops
    // the build. The row number is also the index into engineBoxes, so moving a row changes which
    // box an index means.
    static_assert(std::size(boxes) == kSearchEngineCount);
    for (size_t row = 0; row < std::size(boxes); ++row) {
        auto* box = new QCheckBox(boxes[row].caption, page);
        box->setObjectName(QString::fromLatin1(boxes[row].name));
        box->setGeometry(boxes[row].geometry);
        engineBoxes[row] = box;
    }
    engineBoxes[0]->setChecked(true);

    searchButton = new QPushButton(QStringLiteral("搜索"), page);
    searchButton->setObjectName(QStringLiteral("Button1"));
    searchButton->setGeometry(392, 136, 105, 137);
    promotedBookButton = new QPushButton(QStringLiteral("《云海孤舟》"), page);
    promotedBookButton->setObjectName(QStringLiteral("Button2"));
    promotedBookButton->setGeometry(600, 136, 137, 49);
    bugReportButton = new QPushButton(QStringLiteral("给作者报告软件错误。。"), page);
    bugReportButton->setObjectName(QStringLiteral("Button3"));
    bugReportButton->setGeometry(600, 208, 313, 57);

    // Chains the controls in reading order, each one followed by the next in the vector. The boxes
    // take their places from engineBoxes, so the chain follows the table above.
    std::vector<QWidget*> order { searchKeyword, byTitle, byAuthor };
    order.insert(order.end(), engineBoxes.begin(), engineBoxes.end());
    order.insert(order.end(), { searchButton, promotedBookButton, bugReportButton });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Creates the three context menus and attaches those of the top strip and the memo. Site lists
// attach theirs in BindSiteLists when their page is built, and read bookMenu and listsMenu at the
// moment of the click.
void TForm1::BuildMenus()
{
    const auto item = [](QMenu* menu, const char* name, const QString& caption, int tag) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setData(tag); // the item's Tag
        return action;
    };
    bookMenu = new QMenu(this);
    bookMenu->setObjectName(QStringLiteral("PopupMenu1"));
    sendToReaderItem = item(bookMenu, "N2", QStringLiteral("发送到小说阅读器"), 0);
    // Its tag is 2 and that of shopSearchItem is 0; the two items end in the same handler, so
    // these values must stay different.
    copyTitleItem = item(bookMenu, "N4", QStringLiteral("读取书名到剪贴板"), 2);
    bookMenuSeparator = bookMenu->addSeparator();
    bookMenuSeparator->setObjectName(QStringLiteral("N3"));
    bookMenuSeparator->setData(0);
    shopSearchItem = item(bookMenu, "N1", QStringLiteral("搜寻实体书"), 0);
    QAction* historyItems = bookMenu->addSeparator();
    historyItems->setObjectName(QStringLiteral("NHistory"));
    historyItems->setData(0);
    findBookItem = item(bookMenu, "NFind", QStringLiteral("在所有榜单中查找"), 0);
    trendItem = item(bookMenu, "NTrend", QStringLiteral("排名走势"), 0);
    QAction* followItems = bookMenu->addSeparator();
    followItems->setObjectName(QStringLiteral("NFollowItems"));
    followItems->setData(0);
    followItem = item(bookMenu, "NFollow", QStringLiteral("关注此书"), 0);
    followsItem = item(bookMenu, "NFollows", QStringLiteral("关注…"), 0);
    exportItem = item(bookMenu, "NExport", QStringLiteral("导出榜单…"), 0);
    // The book chosen decides whether the item follows it or stops following it.
    connect(
        bookMenu, &QMenu::aboutToShow, this, [this] { followItem->setText(follows_->ToggleCaption(ChosenBook())); });

    memoMenu = new QMenu(this);
    memoMenu->setObjectName(QStringLiteral("PopupMenu2"));
    selectAllItem = item(memoMenu, "N5", QStringLiteral("全选"), 0);
    copyAllItem = item(memoMenu, "N6", QStringLiteral("全部复制"), 0);

    // bookMenu belongs to the top strip (and so to the button inside it, which has no
    // menu of its own) and to every book list (BindSiteLists); memoMenu to detailMemo alone.
    topStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(topStrip, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { bookMenu->popup(topStrip->mapToGlobal(pos)); });

    listsMenu = new QMenu(this);
    listsMenu->setObjectName(QStringLiteral("PopupMenu3"));
    refreshSiteItem = item(listsMenu, "N7", QStringLiteral("更新本站全部榜单"), 0);
    refreshAllItem = item(listsMenu, "N8", QStringLiteral("更新全部站点"), 0);
    autoRefreshItem = item(listsMenu, "NAutoRefresh", QStringLiteral("定时更新…"), 0);
    detailMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(detailMemo, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { memoMenu->popup(detailMemo->viewport()->mapToGlobal(pos)); });
}

// Connects controls and helper objects to the handlers. It runs once, after BuildControls; a
// second run would connect everything twice and make one click act twice. Handlers that may throw
// are wrapped in Guarded.
void TForm1::BindEvents()
{
    connect(refreshButton, &QPushButton::clicked, this, [this] { Guarded([this] { RefreshShownPage(); }); });
    connect(detailMemo, &MemoBox::doubleClicked, this, [this] { Guarded([this] { SelectMemoText(); }); });
    // The inner slot copies the member pointer, because the connection lives on after this helper
    // and its parameters are gone.
    const auto bindItem = [this](QAction* item, void (TForm1::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    // The two title items share a handler that tells them apart by their Tag.
    for (QAction* item : { copyTitleItem, shopSearchItem })
        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { CopyTitleOrSearchShop(item); }); });
    bindItem(sendToReaderItem, &TForm1::SendToReader);
    bindItem(selectAllItem, &TForm1::SelectMemoText);
    bindItem(copyAllItem, &TForm1::CopyMemoText);
    connect(findBookItem, &QAction::triggered, this, [this] { Guarded([this] { history_->FindBook(ChosenBook()); }); });
    connect(trendItem, &QAction::triggered, this, [this] { Guarded([this] { history_->ShowTrend(ChosenBook()); }); });
    connect(followItem, &QAction::triggered, this, [this] { Guarded([this] { follows_->Toggle(ChosenBook()); }); });
    connect(followsItem, &QAction::triggered, this, [this] { Guarded([this] { follows_->ShowDialog(); }); });
    connect(exportItem, &QAction::triggered, this, [this] { Guarded([this] { ExportShownList(); }); });
    // The star is asked for while a row is painted, so a repaint is enough and the entries need no
    // change. Pages not built yet have nothing to repaint.
    connect(follows_, &FollowsWindow::FollowsChanged, this, [this] {
        for (const SitePage& page : sitePages_)
            if (page.right != nullptr)
                page.right->viewport()->update();
    });
    connect(history_, &ListHistory::FollowedUp, follows_, &FollowsWindow::Told);
    connect(history_, &ListHistory::FailureRecorded, this, &TForm1::DateKeptList);
    // A notification clicked opens its list with the book selected.
    connect(follows_, &FollowsWindow::ListWanted, this,
        [this](
            const std::string& siteKey, const std::string& listName, const std::string& entry, const BookFields& book) {
            // A notification may name a site or list that the registry does not hold; the request
            // is then dropped without a message.
            const Site* site = sites_.Find(siteKey);
            if (site == nullptr)
                return;
            const auto named = std::find(site->lists.begin(), site->lists.end(), listName);
            if (named == site->lists.end())
                return;
            // Fetched before the page is switched, which also builds the page if it has not been
            // opened yet. The distance into site->lists is the row: the third name gives row 2.
            ListBox* left = LeftList(site->page);
            // The page must be switched before ShowChosenList, which works on whatever page is
            // current and not on the list it is handed.
            pages->setCurrentIndex(site->page);
            left->setCurrentIndex(left->model()->index(static_cast<int>(named - site->lists.begin()), 0));
            Guarded([&] { ShowChosenList(left); });
            // Comes after ShowChosenList because that call refills the book list and would undo a
            // selection made earlier.
            SelectBook(BookList(site->page), entry, book);
            raise();
            activateWindow();
        });
    // A hit chosen in the find dialog opens its list as a click on it would, with the
    // book selected.
    connect(history_, &ListHistory::BookChosen, this,
        [this](int page, int row, const std::string& entry, const BookFields& book) {
            // Here the caller already supplies the row, so no name is looked up; the steps and
            // their order are those of the notification above.
            ListBox* left = LeftList(page);
            pages->setCurrentIndex(page);
            left->setCurrentIndex(left->model()->index(row, 0));
            Guarded([&] { ShowChosenList(left); });
            SelectBook(BookList(page), entry, book);
        });
    bindItem(refreshSiteItem, &TForm1::RefreshSiteLists);
    bindItem(refreshAllItem, &TForm1::RefreshAllSites);
    connect(autoRefreshItem, &QAction::triggered, this, [this] {
        Guarded([this] {
            // False means nothing was changed. Otherwise the settings are written at once instead
            // of waiting for the window to close, and the tray icon is added or removed to match.
            if (!autoRefresh_->Ask(this, HasTray()))
                return;
            SaveWindowState();
            UpdateTray();
        });
    });
    connect(autoRefresh_, &AutoRefresh::Due, this, [this] { Guarded([this] { AutoRefreshDue(); }); });
    // Connected after MakeSitePage as well, so the status is looked up on a page that already has
    // its lists.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) { ShowStatusOfPage(page); });
    const auto bindButton = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    bindButton(searchButton, &TForm1::SearchTickedEngines);
    bindButton(promotedBookButton, &TForm1::OpenPromotedBook);
    bindButton(bugReportButton, &TForm1::OpenBugReportPage);

    // Keys that stand for a button or a menu item; they add to the bindings above.
    refreshKey_ = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refreshKey_, &QShortcut::activated, this, [this] { Guarded([this] { RefreshShownPage(); }); });
    // Both ends of a job meet in the window here: its end leads to JobEnded, and the cancel button
    // of the batch asks it to stop. After a cancel the job still ends through JobEnded.
    connect(job_.get(), &BackgroundJob::Ended, this, &TForm1::JobEnded);
    connect(batchProgress_, &BatchProgress::CancelWanted, job_.get(), &BackgroundJob::Cancel);
    connect(searchKeyword, &QLineEdit::returnPressed, this, [this] { Guarded([this] { SearchTickedEngines(); }); });
}

// Copies the row into the memo first, the same as a click would, and then goes on as the menu item
// does. With no row selected the memo keeps its text and the call still proceeds.
void TForm1::SendRowToReader(ListBox* list)
{
    if (list->SelectedRow() >= 0)
        SetDetailMemoText(list->SelectedItem());
    SendToReader();
}

// Runs a handler and turns an exception into a message, since one that left a slot would pass
// through Qt's event loop. FileError is caught first so that file trouble gets its own heading.
// Nothing is thrown on, so a caller continues with its next statement even after a failure:
// SelectBook still runs when ShowChosenList has failed.
template <typename Handler> void TForm1::Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const FileError& e) {
        ShowMessage(QStringLiteral("读写文件失败：\n") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("未知错误"));
    }
}

// Used from within the exception handling of Guarded, so it must not throw itself.
void TForm1::ShowMessage(const QString& text)
{
    try {
        Messages().Show(this, text);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop goes on.
    }
}

// Gathers the skipped site files into one message, a line for each, instead of a box for each.
void TForm1::ReportSkippedSites()
{
    if (const auto& skipped = sites_.skipped; !skipped.empty()) {
        QString text = QStringLiteral("以下网站文件有错，已跳过：");
        for (const std::string& line : skipped)
            text += QLatin1Char('\n') + QString::fromStdString(SkippedLineInChinese(line));
        ShowMessage(text);
    }
}

void TForm1::ResolveHosts()
{
    // A bad hosts file is reported; the program then runs with the default hosts.
    Guarded([this] {
        // hosts_ is assigned after LoadHosts has returned, so a throw leaves the defaults from the
        // constructor in place. The inner catch only adds the heading; the new exception is shown
        // by the Guarded around it.
        try {
            hosts_ = LoadHosts(sites_.HostDefaults(), DataRoot, options_.hostsFile);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("主机设置有误，本次使用默认主机：\n") + e.what());
        }
    });
    // Hosts that no site uses are reported but do not stop the rest of the table from being used.
    if (const auto& warnings = hosts_.Warnings(); !warnings.empty()) {
        QString text = QStringLiteral("主机设置中以下几行没有网站使用，已略过：");
        for (const std::string& line : warnings)
            text += QLatin1Char('\n') + QString::fromStdString(line);
        ShowMessage(text);
    }
    // The sample server's hosts count even when the hosts file is bad.
    Guarded([this] { hosts_.Override(options_.demoHosts, "--demo"); });
}

// Gives the controls their first content. Filling the search table is guarded on its own, so a
// failure there is reported and the remaining steps still run.
void TForm1::StartUp()
{
    // The search table and the forum address use the hosts of the run.
    Guarded([this] { InitSearchEngines(); });
    history_->CheckWhenIdle();
    follows_->Reload();
    // The page loads in the background while the window opens on the search page.
    forumBrowser->Navigate(ForumAddress());
}

// Built anew on every call from hosts_, so it must not be used before ResolveHosts.
QString TForm1::ForumAddress() const
{
    return QString::fromStdString(HttpAddress(hosts_, "HostForum", "/forum-3-1.html"));
}

// The way to a page's list of rankings: it builds the page when needed and returns null for the
// forum, the search page or a number out of range. Page 1 is sitePages_[0]. Code that may be on
// any page has to test for null; code that starts from a Site relies on its page number being
// valid.
ListBox* TForm1::LeftList(int page)
{
    MakeSitePage(page);
    return page >= 1 && page < SearchPage() ? sitePages_[static_cast<size_t>(page - 1)].left : nullptr;
}

// Writes the books of the current page to a file the user names. It exports what the list shows,
// without reading the cache again, so a fetched list whose saving failed can still be exported.
void TForm1::ExportShownList()
{
    const int page = pages->currentIndex();
    ListBox* book = BookList(page);
    ListBox* left = LeftList(page);
    // The page's two lists are made together, so once `book` is known not to be null, `left` is
    // not null either and may be used below.
    if (book == nullptr || book->Items()->Entries().empty()) {
        Messages().Show(this, QStringLiteral("没有可导出的榜单"));
        return;
    }
    const QString suggested = left->SelectedRow() >= 0
        ? QString::fromStdString(GbkToUtf8(left->SelectedItem())) + QStringLiteral(".csv")
        : QStringLiteral("榜单.csv");
    const QString path = fileDialogs_.SaveFileName(
        this, QStringLiteral("导出榜单"), suggested, QStringLiteral("CSV 表格 (*.csv);;JSON (*.json)"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The columns are the fields the site's page gives for the list shown.
    const Site* site = sites_.OnPage(page);
    // With no ranking selected there is no parser to ask for column names, and null is passed in
    // their place.
    const int index = left->SelectedRow();
    const ExportTable table = ExportTableOf(book->Items()->Entries(), book->Items()->Fields(),
        site != nullptr && index >= 0 ? site->parser(index).fieldNames() : nullptr);
    // The ending of the path decides the format, not the filter picked in the dialog: "a.JSON" is
    // written as JSON, and any other name as CSV.
    const bool json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    WriteFileAtomic(path.toStdString(), json ? ExportJson(table) : ExportCsv(table));
}

// The counterpart of LeftList for the books, with the same building on demand and the same null
// for pages that are not a site's.
ListBox* TForm1::BookList(int page)
{
    MakeSitePage(page);
    return page >= 1 && page < SearchPage() ? sitePages_[static_cast<size_t>(page - 1)].right : nullptr;
}

// Gives the memo's text as GBK. While the text is still the one SetDetailMemoText put there, the
// original bytes are returned, because going to Unicode and back could change bytes that did not
// decode. After an edit the visible text is converted instead.
std::string TForm1::DetailMemoText() const
{
    const QString text = detailMemo->toPlainText();
    if (detailFromList_ && text == detailShown_)
        return detailBytes_;
    return Utf8ToGbk(text.toStdString());
}

// Keeps the bytes beside the text they were shown as. The text is read back from the memo, since
// the control may change line ends, and a comparison with the string passed in could then fail
// without any edit. Other code that fills the memo with a book should come through here, or
// DetailMemoText falls back to conversion.
void TForm1::SetDetailMemoText(const std::string& gbk)
{
    detailMemo->setPlainText(Shown(gbk));
    detailBytes_ = gbk;
    detailShown_ = detailMemo->toPlainText();
    detailFromList_ = true;
}

// Empties the book list of the current page and makes its site the current one. On the forum or
// search page nothing changes, and CurrentSiteFolder keeps the site used before.
void TForm1::ResetSitePage()
{
    const int page = pages->currentIndex();
    if (const Site* site = sites_.OnPage(page)) {
        CurrentSiteFolder = site->folder;
        BookList(page)->Items()->Clear();
    }
}

// Shows the stored copy of the list just chosen. The sender supplies the row, but the page is
// taken from the tab control, so the sender's page must be the current one. The book list is
// emptied first, so a missing selection, a missing file or a failed load leaves no books of
// another list on show.
void TForm1::ShowChosenList(QObject* sender)
{
    auto* list = qobject_cast<ListBox*>(sender);
    ResetSitePage();
    if (!list || list->SelectedRow() < 0)
        return;
    // Set after ResetSitePage has set the folder; the two are used together as the key of the
    // cache file below and of the state saved on closing.
    CurrentListName = list->SelectedItem();
    const std::string folder = CacheFolderPath(DataRoot, CurrentSiteFolder);
    if (!FolderExists(folder))
        MakeFolders(folder); // a failure shows as the missing file below
    // Done before the file is looked at, so the last refresh's outcome appears even when there is
    // nothing stored to show.
    ShowStatusOfPage(pages->currentIndex());
    const std::string file = CacheFilePath(DataRoot, CurrentSiteFolder, CurrentListName);
    if (FileExists(file))
        LoadCachedList(file);
    else
        ShowMessage(QStringLiteral("没有数据。请点击更新数据。"));
}

void TForm1::LoadCachedList(const std::string& path)
{
    if (ListBox* list = BookList(pages->currentIndex()))
        FillFromFile(list, path);
}

// Clearing comes first, so that a load that throws leaves an empty list and not the former one.
// The file supplies entries alone: no fields and no save tag are passed, unlike in ShowSaved.
void TForm1::FillFromFile(ListBox* list, const std::string& path)
{
    list->Items()->Clear();
    list->Items()->SetEntries(LoadCacheFile(path));
}

// Puts the outcome of a refresh on screen in one of three ways: a stored list from memory, a kept
// one from its file, and a kept one without a file not at all, which leaves the list as it stands.
void TForm1::ShowSaved(ListBox* list, const std::string& path, const ListResult& result, const SaveOutcome& saved)
{
    // A stored list is shown as its save gave it, tagged with the save, so that the report
    // of its snapshot finds these rows; a kept one from its file, which the save left as it was.
    if (!saved.kept)
        list->Items()->SetEntries(result.entries, result.fields, saved.snapshot.save);
    else if (FileExists(path))
        FillFromFile(list, path);
}

// Finds a book in a filled list and selects it. An identical entry wins; failing that, the first
// row whose fields equal `book` is taken, provided that a title is known. If neither is found, or
// the row cannot be selected, focus and memo stay as they are.
void TForm1::SelectBook(ListBox* list, const std::string& entry, const BookFields& book)
{
    const auto& entries = list->Items()->Entries();
    auto found = std::find(entries.begin(), entries.end(), entry);
    if (found == entries.end() && !book.title.empty()) {
        // The stored list may name the book with other details than the snapshot did.
        const ListBooks books(entries, list->Items()->Fields());
        // The condition on `found` ends the loop at the first match, so of two rows with equal
        // fields the upper one is chosen.
        for (size_t i = 0; i < entries.size() && found == entries.end(); ++i)
            if (books.Fields(i) == book)
                found = entries.begin() + static_cast<std::ptrdiff_t>(i);
    }
    if (found == entries.end() || !list->SelectRow(static_cast<int>(found - entries.begin())))
        return;
    list->setFocus();
    SetDetailMemoText(*found);
}

// Decides which book the menu items act on. While the memo still equals the selected row, the book
// is read with the list's own fields, which tell more than the bare text. In all other cases,
// including pages without a book list, it is worked out from the memo's text.
BookFields TForm1::ChosenBook()
{
    const std::string memo = DetailMemoText();
    const ListBox* list = BookList(pages->currentIndex());
    if (list != nullptr && list->SelectedRow() >= 0 && list->SelectedItem() == memo)
        return BookOf(list->Items()->Entries(), list->Items()->Fields(), static_cast<size_t>(list->SelectedRow()));
    // A memo the reader has edited names the book its text shows.
    return BookFieldsOf(memo);
}

void TForm1::ShowChosenBook(QObject* sender)
{
    auto* list = qobject_cast<ListBox*>(sender);
    if (list && list->SelectedRow() >= 0)
        SetDetailMemoText(list->SelectedItem());
}

// What refreshing means depends on the page: the forum is loaded again and a site refreshes its
// chosen list. Other pages ignore the request.
void TForm1::RefreshShownPage()
{
    const int page = pages->currentIndex();
    if (page == kForumPage)
        forumBrowser->Navigate(ForumAddress());
    else if (const Site* site = sites_.OnPage(page))
        RefreshSite(*site);
}

bool TForm1::Refreshing() const
{
    return job_->running();
}

// Refreshes the chosen list of one site in two halves: the worker fetches, parses and saves, then
// the continuation shows the result in the window. The progress dialog holds off input between the
// two.
void TForm1::RefreshSite(const Site& site)
{
    // There is one job and one jobEnded_, so a second refresh is ignored instead of queued.
    if (Refreshing())
        return;
    ListBox* left = LeftList(site.page);
    ListBox* book = BookList(site.page);
    // Emptied before the row is checked; ShowRefreshed fills it again, from the stored file if the
    // work was cancelled.
    book->Items()->Clear();
    const int index = left->SelectedRow();
    if (index < 0) {
        ShowMessage(QStringLiteral("请选择排行榜"));
        return;
    }
    const std::string listName = left->SelectedItem();

    // The refresh (fetch, parse, save) runs on the worker, the snapshot is recorded on the
    // history's own thread; the rest of the window takes no input until the list is
    // shown, so the steps around them keep their order.
    auto* dialog
        = new WorkProgressDialog(QStringLiteral("正在更新 %1 · %2 ……").arg(Shown(site.caption), Shown(listName)), 0,
            options_.progressDelayMs, this);
    // The pointer ends the dialog early although the window is its parent: a deleted child takes
    // itself off its parent's list, so it is not deleted twice.
    refreshProgress_.reset(dialog);
    // A close request from the window manager reaches the window and cancels the work.
    connect(dialog, &QProgressDialog::canceled, job_.get(), &BackgroundJob::Cancel);
    connect(dialog, &QDialog::rejected, job_.get(), &BackgroundJob::Cancel);
    // Shared by both lambdas: the worker writes it and the continuation reads it after the work
    // has ended, so the two do not touch it at the same time.
    auto refreshed = std::make_shared<RefreshOutcome>();
    StartJob(
        [this, &site, index, refreshed](CancelFlag& cancel) {
            // Runs on the worker and reads the window's hosts_, DataRoot and both clients, so none
            // of them may be changed on the window's side while a job is under way.
            FetchEnv env { hosts_, DataRoot, *client_, *downloader_ };
            *refreshed = RankingList(site, index, DataRoot).Refresh(env, &history_->recorder(), &cancel);
        },
        [this, &site, index, listName, refreshed](std::exception_ptr error) {
            // Must come before anything that can show a message. While the dialog exists its
            // filter swallows input to widgets outside it, so a message box opened now could not
            // be answered.
            refreshProgress_.reset();
            if (error)
                std::rethrow_exception(error);
            ShowRefreshed(site, index, listName, *refreshed);
        });
}

// Runs in the window after a single refresh. The list, its status and the current names are all
// brought up to date before a failed save is reported.
void TForm1::ShowRefreshed(const Site& site, int index, const std::string& listName, const RefreshOutcome& refreshed)
{
    const RankingList ranking(site, index, DataRoot);
    ListBox* book = BookList(site.page);
    const ListResult& result = refreshed.list;
    if (result.cancelled) {
        // The stored list is shown again: nothing fetched reached it.
        if (FileExists(ranking.path()))
            FillFromFile(book, ranking.path());
        return;
    }
    ShowSaved(book, ranking.path(), result, refreshed.saved);
    RecordStatus(site, index, result, refreshed.saved);
    ShowStatusOfPage(site.page);
    CurrentSiteFolder = site.folder;
    CurrentListName = listName;
    // Thrown last on purpose, as nothing after a throw would run; Guarded turns it into the
    // message.
    if (!refreshed.saveError.empty())
        throw FileError(refreshed.saveError); // the fetched list stays shown
}

// Hands work to the worker and keeps what is to follow in the window. The continuation is stored
// before the start, so that it is in place however soon the job ends. Callers check Refreshing
// first, because a second call would overwrite the continuation of a job still running.
void TForm1::StartJob(std::function<void(CancelFlag& cancel)> work, std::function<void(std::exception_ptr)> ended)
{
    jobEnded_ = std::move(ended);
    EnableRefreshing(false);
    job_->Start(std::move(work));
}

// The single place where a job's end reaches the window, after success, failure or cancellation
// alike. Refreshing is enabled again before the continuation runs, so an error in the continuation
// cannot leave the buttons disabled.
void TForm1::JobEnded(std::exception_ptr error)
{
    EnableRefreshing(true);
    // Taken out before it is called, so a continuation that starts another job does not have its
    // new jobEnded_ wiped afterwards.
    const auto ended = std::exchange(jobEnded_, nullptr);
    if (std::exchange(closeAfterRefresh_, false)) {
        // The window was closed meanwhile: it closes now, showing and saving nothing more.
        refreshProgress_.reset();
        // Closing waits for the event loop, so that this slot and the job's signal behind it have
        // returned first.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (ended)
        Guarded([&] { ended(error); });
}

// Covers the controls that start a refresh by hand. The timed refresh is not among them and checks
// Refreshing itself in AutoRefreshDue.
void TForm1::EnableRefreshing(bool enabled)
{
    refreshButton->setEnabled(enabled);
    refreshKey_->setEnabled(enabled);
    refreshSiteItem->setEnabled(enabled);
    refreshAllItem->setEnabled(enabled);
}

// Writes the status text of one refreshed list and settles which date a kept list carries. History
// records on its own thread, so its report may come before or after this call: an early one waits
// in toldLastGood_ and is used here, a late one finds the entry left in keptLists_ and corrects
// the text through DateKeptList.
void TForm1::RecordStatus(const Site& site, int index, const ListResult& result, const SaveOutcome& saved)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<QDateTime> shownListOf;
    const std::pair<int, int> list { site.page, index };
    if (saved.kept) {
        // Dated by its file until the history tells when it last recorded the list.
        int64_t listed = saved.snapshot.lastGoodTime.value_or(saved.keptSince);
        // The history's own report has the last word, then the snapshot's time, then the file's.
        // With a file time of 100, a snapshot time of 90 and a report of 95, the list is dated 95.
        if (const auto told = toldLastGood_.find(list); told != toldLastGood_.end())
            listed = told->second;
        shownListOf = QDateTime::fromSecsSinceEpoch(listed);
        keptLists_[list] = KeptList { result, now };
    } else {
        // A fresh list needs no later dating, so a report that still arrives must not find an old
        // entry here.
        keptLists_.erase(list);
    }
    // Used up or out of date by now; left in place it would date the next refresh of this list
    // wrongly.
    toldLastGood_.erase(list);
    statusLine->Record(site.page, index, RefreshStatusText(result, ListHost(site, index, hosts_), now, shownListOf));
}

// Takes the history's report of when a kept list was last good. The status is worded again from
// the stored result and its original time, so the date of the shown list changes but the time of
// the refresh does not.
void TForm1::DateKeptList(const std::string& siteKey, int index, int64_t lastGood)
{
    const Site* site = sites_.Find(siteKey);
    if (site == nullptr)
        return;
    const auto kept = keptLists_.find({ site->page, index });
    if (kept == keptLists_.end()) {
        toldLastGood_[{ site->page, index }] = lastGood; // the refresh is shown later
        return;
    }
    statusLine->Record(site->page, index,
        RefreshStatusText(kept->second.result, ListHost(*site, index, hosts_), kept->second.at,
            QDateTime::fromSecsSinceEpoch(lastGood)));
    // The new text is stored in either case; the line on screen is redrawn just for the page in
    // view.
    if (site->page == pages->currentIndex())
        ShowStatusOfPage(site->page);
}

// Forum, search page and a site without a selected list all give row -1, for which nothing is
// recorded, so the line goes blank.
void TForm1::ShowStatusOfPage(int page)
{
    const ListBox* left = LeftList(page);
    statusLine->ShowList(page, left ? left->SelectedRow() : -1);
}

void TForm1::RefreshSiteLists()
{
    if (const Site* site = sites_.OnPage(pages->currentIndex()))
        RefreshSites({ site });
}

void TForm1::RefreshAllSites()
{
    std::vector<const Site*> sites;
    for (const Site& site : sites_.sites)
        sites.push_back(&site);
    RefreshSites(sites);
}

// Joins the lists of several sites into one batch, in the order the sites are given, so they share
// one progress count and one summary.
void TForm1::RefreshSites(const std::vector<const Site*>& sites)
{
    std::vector<BatchList> lists;
    for (const Site* site : sites) {
        const std::vector<BatchList> own = ListsOf(*site);
        lists.insert(lists.end(), own.begin(), own.end());
    }
    RefreshLists(lists);
}

// Decides what a timed refresh fetches: all lists, or just those where followed books are to be
// looked for. Unlike a refresh by hand it stays silent when there is nothing to do.
void TForm1::AutoRefreshDue()
{
    if (Refreshing())
        return; // the next tick comes soon enough
    if (autoRefresh_->settings().allLists) {
        RefreshLists(ListsOf(sites_.sites));
        return;
    }
    // The followed lists are worked out from the history, so without its file there is nothing to
    // go by.
    const std::string path = HistoryFilePath(DataRoot);
    if (!FileExists(path))
        return;
    // FollowedLists may set this to say that the followed books cannot be narrowed down to certain
    // lists; whatever was gathered is then replaced by all lists.
    bool everyList = false;
    std::vector<BatchList> lists;
    {
        // Lives in a block of its own, so that this reader of the history is gone before the
        // refresh starts and new snapshots are recorded.
        const shuhai::History history(path);
        for (const auto& [siteKey, listName] :
            FollowedLists(history, LoadFollows(FollowsFilePath(DataRoot)), everyList)) {
            const Site* site = sites_.Find(siteKey);
            if (site == nullptr)
                continue;
            // Names the registry no longer holds are passed over; the others become row numbers,
            // which is how a batch refers to its lists.
            const auto named = std::find(site->lists.begin(), site->lists.end(), listName);
            if (named != site->lists.end())
                lists.push_back({ site, static_cast<int>(named - site->lists.begin()) });
        }
    }
    if (everyList)
        lists = ListsOf(sites_.sites);
    if (!lists.empty())
        RefreshLists(lists);
}

bool TForm1::HasTray() const
{
    return options_.hasTray ? options_.hasTray() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Brings the tray icon in line with the settings and can be called at any time: an icon already
// there is kept, one no longer wanted is removed. Whether tray_ is null also decides in closeEvent
// if closing hides the window or ends it.
void TForm1::UpdateTray()
{
    const bool wanted = autoRefresh_->settings().closeToTray && HasTray();
    if (!wanted) {
        // The member is null before the icon is destroyed, so nothing can reach it through tray_
        // meanwhile.
        delete std::exchange(tray_, nullptr);
        return;
    }
    if (tray_ != nullptr)
        return;
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(QStringLiteral("书海观潮台"));
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("显示窗口")), &QAction::triggered, this, [this] {
        // The window may be hidden by closeEvent or minimised; this brings it back from either,
        // and the two calls after it put it in front.
        showNormal();
        raise();
        activateWindow();
    });
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, [this] {
        // Set before close, or closeEvent would hide the window in the tray again.
        quitting_ = true;
        close();
    });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click shows the window; other ways of activating the icon, such as the one that
        // opens its menu, are ignored.
        if (reason == QSystemTrayIcon::Trigger) {
            showNormal();
            raise();
            activateWindow();
        }
    });
    tray_->show();
}

// Refreshes several lists as one job. The callbacks run on the worker and must not touch widgets,
// so they pack what is to be shown and post it to the window; the returned report becomes the
// summary. No dialog holds off input here, so the user may change page or selection meanwhile.
void TForm1::RefreshLists(const std::vector<BatchList>& lists)
{
    if (Refreshing())
        return;
    batchProgress_->Start(lists.size());
    auto report = std::make_shared<BatchReport>();
    // The lists are captured by value, because the caller's vector is gone long before the worker
    // has finished.
    StartJob(
        [this, lists, report](CancelFlag& cancel) {
            // What the batch says reaches the window through the job's queue, in order.
            RefreshCallbacks callbacks;
            callbacks.onStart = [this](const BatchList& list) {
                // The caption is put together on the worker, and the posted function carries the
                // finished string to the window.
                job_->Post([this,
                               caption = QStringLiteral("%1 · %2").arg(Shown(list.site->caption),
                                   Shown(list.site->lists[static_cast<size_t>(list.index)]))] {
                    batchProgress_->Fetching(caption);
                });
            };
            callbacks.onDone
                = [this](const BatchList& list, ListResult& result, const SaveOutcome& saved, size_t done) {
                      // The entries are moved into the posted function instead of copied, so
                      // `result` must not be relied on after this callback. Guarded is inside, so
                      // trouble with one list is reported and the batch goes on.
                      job_->Post([this, list, result = std::move(result), saved, done] {
                          Guarded([&] { ShowBatchList(list, result, saved, done); });
                      });
                  };
            FetchEnv env { hosts_, DataRoot, *client_, *downloader_ };
            SteadyBatchClock clock;
            *report = shuhai::RefreshLists(lists, env, &history_->recorder(), callbacks, cancel, clock);
        },
        [this, report](std::exception_ptr error) {
            if (error) {
                // There is no report to sum up after an exception, so the progress goes away
                // before the error is shown.
                batchProgress_->hide();
                std::rethrow_exception(error);
            }
            batchProgress_->End(BatchSummaryText(*report, hosts_));
        });
}

// Brings one finished list of a batch into the window. LeftList builds a page that was never
// opened; with nothing selected there, its row is -1 and no books are filled in, but the status is
// kept for when the list is chosen.
void TForm1::ShowBatchList(const BatchList& list, const ListResult& result, const SaveOutcome& saved, size_t done)
{
    batchProgress_->Done(done);
    const Site& site = *list.site;
    RecordStatus(site, list.index, result, saved);
    // A list on show keeps its stored entries until its new ones are stored.
    if (LeftList(site.page)->SelectedRow() == list.index)
        ShowSaved(BookList(site.page), RankingList(site, list.index, DataRoot).path(), result, saved);
    // The status may belong to a page in the background; the line then keeps the text of the page
    // in view.
    if (site.page == pages->currentIndex())
        ShowStatusOfPage(site.page);
}

// Its one-time part centres a window without restored geometry and starts waiting for the first
// frame. On an available area of 1920 x 1040 at the origin, a window of 967 x 577 is moved to 476,
// 231.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back from the tray shows the window again; it must then stay where the user left it.
    if (shown_)
        return;
    shown_ = true;
    if (const QScreen* desktop = screen(); desktop && !geometryRestored_)
        move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // The native window exists from the first show on, which is why the filter is set here and not
    // in the constructor.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // An Expose event is also sent when a window stops being visible, so isExposed is asked as
    // well. The flag and the removed filter make this happen once.
    if (!firstFrameDone_ && event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        firstFrameDone_ = true;
        watched->removeEventFilter(this);
        // Queued: the window paints its frame while handling this very event.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Listeners hear of the first frame before the slower work begins: first the
                // remaining site pages, then the browser.
                emit firstFrameShown();
                MakeEverySitePage();
                forumBrowser->WindowShown();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Closing has three outcomes: hiding in the tray, waiting for a running job, or saving the state
// and really closing. quitting_ stays set once the tray's quit item was used, so the second close
// that JobEnded sends is not turned into hiding.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (tray_ != nullptr && !quitting_) {
        // Kept open in the tray, refreshing on its schedule; the tray's 退出 ends it.
        hide();
        event->ignore();
        return;
    }
    if (Refreshing()) {
        // The work ends first: a refresh without showing or saving anything, a batch
        // keeping the lists it has saved; the window then closes.
        closeAfterRefresh_ = true;
        job_->Cancel();
        event->ignore();
        return;
    }
    SaveWindowState();
    QWidget::closeEvent(event);
}

// Applies the state of the last run at the end of construction. The splitter widths are collected
// before the page is switched, because switching or LeftList builds a page and MakeSitePage looks
// up its width just once.
void TForm1::RestoreWindowState()
{
    const WindowState state = ReadWindowState(WindowStateFile(DataRoot));
    // Comes before UpdateTray, which reads these settings to decide on the icon.
    autoRefresh_->Apply(state.autoRefresh);
    UpdateTray();
    // Each value counts only where it fits today's window; the rest keeps the start state.
    if (!state.geometry.isEmpty())
        geometryRestored_ = restoreGeometry(state.geometry);
    // A splitter comes with its page's controls (the restored page's just below) and
    // takes its width then.
    for (const Site& site : sites_.sites) {
        const QString name = QString::fromStdString(site.splitterName);
        const auto width = state.leftWidths.find(name);
        // Widths from 1 to 9999 are accepted; anything else leaves the site's own start width.
        if (width != state.leftWidths.end() && width->second > 0 && width->second < 10000)
            leftWidths_[name] = width->second;
    }
    if (state.page && *state.page >= 0 && *state.page < pages->count())
        pages->setCurrentIndex(*state.page);
    ListBox* left = state.listPage ? LeftList(*state.listPage) : nullptr;
    // A null `left` covers both a state without a list and a page that is not a site's. The row is
    // checked against the present number of lists, as a site may have fewer than when the state
    // was written.
    if (left && state.listRow && *state.listRow >= 0 && *state.listRow < left->model()->rowCount()) {
        left->setCurrentIndex(left->model()->index(*state.listRow, 0));
        CurrentSiteFolder = sites_.OnPage(*state.listPage)->folder;
        CurrentListName = left->SelectedItem();
        // The stored copy shows as on a click; a list never stored stays empty, unsaid.
        const std::string file = CacheFilePath(DataRoot, CurrentSiteFolder, CurrentListName);
        // A stored file that cannot be read is reported and leaves the books empty; the window
        // still opens.
        Guarded([&] {
            if (FileExists(file))
                FillFromFile(BookList(*state.listPage), file);
        });
    }
}

// Writes what RestoreWindowState reads. It is called when the window really closes and after the
// timed refresh settings have changed, so it may run while the window stays in use and alters
// nothing in it.
void TForm1::SaveWindowState()
{
    WindowState state;
    state.autoRefresh = autoRefresh_->settings();
    state.page = pages->currentIndex();
    state.geometry = saveGeometry();
    // A splitter knows its sizes once its page has been shown; the others keep theirs.
    state.leftWidths = leftWidths_;
    // Sizes of splitters that were laid out replace the remembered ones; a page merely built in
    // the background has no dependable sizes yet. value(0) gives 0 for an empty list, which is
    // refused on restoring.
    for (const QSplitter* splitter : laidOut_)
        state.leftWidths[splitter->objectName()] = splitter->sizes().value(0);
    // The last list is the one CurrentSiteFolder and CurrentListName name.
    for (int page = 0; page < pages->count(); ++page) {
        const Site* site = sites_.OnPage(page);
        if (!site || site->folder != CurrentSiteFolder)
            continue;
        const auto& lists = site->lists; // what the page's left list shows
        const auto row = std::find(lists.begin(), lists.end(), CurrentListName);
        // If the name is no longer among the site's lists, no list is saved and the next start
        // selects none.
        if (row != lists.end()) {
            state.listPage = page;
            state.listRow = static_cast<int>(row - lists.begin());
        }
    }
    WriteWindowState(WindowStateFile(DataRoot), state);
}

} // namespace shuhai::gui
