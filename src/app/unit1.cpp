// The main window and the ranking workflow of the site pages.
#include "app/unit1.h"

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
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/background_run.h"
#include "app/message_box.h"
#include "scan/cache_file.h"
#include "scan/data_root.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/refresh.h"
#include "sites/site_table.h"

namespace shuhai::gui {
namespace {

QString Shown(const std::string& gbk)
{
    return QString::fromStdString(GbkToUtf8(gbk));
}

} // namespace

TForm1::TForm1(FormOptions options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , client_(std::make_unique<HttpClient>())
    , downloader_(std::make_unique<HttpClient>(HttpOptions { .useSystemProxy = true }))
{
    // The site pages come from the site table, so it is loaded first.
    UseSites(LoadSites(SiteFolders(ResolveDataRoot(options_.dataDir), options_.sitesDir)));
    BuildControls();
    BindEvents();
    FormCreate(this);
}

TForm1::~TForm1()
{
    // A refresh still running is inside a handler further up this thread's stack;
    // it can only end there, so there is nothing to wait for here.
}

void TForm1::BuildControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("书海观潮台V1.4  for 墨舟书房V1.3.9及以上版本") + QString(18, QLatin1Char(' ')));
    // The client area of a 977 x 611 window with the usual frame.
    resize(967, 577);
    // The platform's UI font, with its CJK fallback, at a size whose Chinese text
    // stays whole in the 13-pixel rows of the lists.
    QFont formFont = font();
    formFont.setPixelSize(12);
    setFont(formFont);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(55);
    auto* stripLayout = new QHBoxLayout(Panel1);
    stripLayout->setContentsMargins(0, 1, 0, 1);
    stripLayout->setSpacing(0);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(135);
    btn_Renew = new QPushButton(QStringLiteral("更新数据"), Panel2);
    btn_Renew->setObjectName(QStringLiteral("btn_Renew"));
    btn_Renew->setGeometry(0, 0, 135, 53);
    btn_Renew->setAutoDefault(false);
    stripLayout->addWidget(Panel2);

    Memo2 = new MemoBox(Panel1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripLayout->addWidget(Memo2, 1);
    formLayout->addWidget(Panel1);

    PageControlMain = new QTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    PageControlMain->setUsesScrollButtons(true);
    formLayout->addWidget(PageControlMain, 1);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControlMain->addTab(TabSheet1, QStringLiteral("3号驿站"));
    // Page 0: the forum in the embedded browser.
    WebBrowser1 = options_.browser ? options_.browser(TabSheet1) : new WebEngineBrowser(TabSheet1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    auto* forumLayout = new QVBoxLayout(TabSheet1);
    forumLayout->setContentsMargins(0, 0, 0, 0);
    forumLayout->addWidget(WebBrowser1);
    for (const Site& site : SiteTab())
        BuildSitePage(site);
    TabSheet14 = new QWidget;
    TabSheet14->setObjectName(QStringLiteral("TabSheet14"));
    PageControlMain->addTab(TabSheet14, QStringLiteral("驿站搜书通道"));

    BuildSearchPage();

    Memo1 = new MemoBox(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();

    OpenDialog1 = new OpenFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    BuildMenus();

    setTabOrder(btn_Renew, Memo2);
    setTabOrder(Memo2, PageControlMain);

    PageControlMain->setCurrentIndex(SearchPage());
}

void TForm1::BuildSitePage(const Site& site)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromStdString(site.tabSheetName));
    PageControlMain->addTab(tab, Shown(site.caption));
    auto* splitter = new QSplitter(Qt::Horizontal, tab);
    splitter->setObjectName(QString::fromStdString(site.splitterName));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    auto* left = new ListBox(splitter);
    left->setObjectName(QStringLiteral("Left_") + QString::fromStdString(site.key));
    left->Items()->SetEntries(site.lists);
    auto* right = new ListBox(splitter);
    right->setObjectName(QStringLiteral("Right_") + QString::fromStdString(site.key));
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ site.leftWidth, 967 - site.leftWidth });
    sitePages_.push_back(SitePage { left, right });

    auto* box = new QHBoxLayout(tab);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter);
    setTabOrder(left, right);
}

void TForm1::BuildSearchPage()
{
    QWidget* page = TabSheet14;
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(176, 32, 313, 21);

    RadioButton1 = new QRadioButton(QStringLiteral("书名") + QString(9, QLatin1Char(' ')), page);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(216, 80, 113, 33);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("作者") + QString(11, QLatin1Char(' ')), page);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(368, 80, 113, 33);

    struct Box {
        QCheckBox* TForm1::*member;
        const char* name;
        QString caption;
        QRect geometry;
    };
    const auto spaces = [](int n) { return QString(n, QLatin1Char(' ')); };
    const Box boxes[] = {
        { &TForm1::CheckBox1, "CheckBox1", QStringLiteral("快眼看书") + spaces(8), { 180, 130, 177, 33 } },
        { &TForm1::CheckBox2, "CheckBox2", QStringLiteral("多玩文学博客") + spaces(12), { 180, 180, 257, 33 } },
        { &TForm1::CheckBox3, "CheckBox3", QStringLiteral("飞库网") + spaces(6), { 180, 230, 121, 33 } },
        { &TForm1::CheckBox4, "CheckBox4", QStringLiteral("言情小说吧") + spaces(10), { 180, 280, 161, 41 } },
        { &TForm1::CheckBox5, "CheckBox5", QStringLiteral("卓越网") + spaces(6), { 180, 330, 113, 33 } },
        { &TForm1::CheckBox6, "CheckBox6", QStringLiteral("当当网") + spaces(6), { 180, 380, 105, 41 } },
    };
    for (const Box& b : boxes) {
        auto* box = new QCheckBox(b.caption, page);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setGeometry(b.geometry);
        this->*b.member = box;
    }
    CheckBox1->setChecked(true);

    Button1 = new QPushButton(QStringLiteral("搜索"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(392, 136, 105, 137);
    Button2 = new QPushButton(QStringLiteral("《云海孤舟》"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(600, 136, 137, 49);
    Button3 = new QPushButton(QStringLiteral("给作者报告软件错误。。"), page);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(600, 208, 313, 57);

    QWidget* order[] = { Edit1, RadioButton1, RadioButton2, CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5,
        CheckBox6, Button1, Button2, Button3 };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::BuildMenus()
{
    const auto item = [](QMenu* menu, const char* name, const QString& caption, int tag) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setData(tag); // the item's Tag
        return action;
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N2 = item(PopupMenu1, "N2", QStringLiteral("发送到小说阅读器"), 0);
    N4 = item(PopupMenu1, "N4", QStringLiteral("读取书名到剪贴板"), 2);
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    N3->setData(0);
    N1 = item(PopupMenu1, "N1", QStringLiteral("搜寻实体书"), 0);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N5 = item(PopupMenu2, "N5", QStringLiteral("全选"), 0);
    N6 = item(PopupMenu2, "N6", QStringLiteral("全部复制"), 0);

    // PopupMenu1 belongs to the top strip (and so to the button inside it, which has no
    // menu of its own) and to every book list; PopupMenu2 to Memo2 alone.
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(Panel1->mapToGlobal(pos)); });
    for (const SitePage& page : sitePages_) {
        ListBox* list = page.right;
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { PopupMenu1->popup(list->viewport()->mapToGlobal(pos)); });
    }
    Memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo2, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu2->popup(Memo2->viewport()->mapToGlobal(pos)); });
}

void TForm1::BindEvents()
{
    connect(btn_Renew, &QPushButton::clicked, this, [this] { Guarded([this] { btn_RenewClick(btn_Renew); }); });
    for (const SitePage& page : sitePages_) {
        ListBox* left = page.left;
        ListBox* right = page.right;
        connect(left, &ListBox::userSelectionChanged, this, [this, left] { Guarded([&] { LeftOnClick(left); }); });
        connect(
            right, &ListBox::userSelectionChanged, this, [this, right] { Guarded([&] { RightListClick(right); }); });
    }
    connect(Memo2, &MemoBox::doubleClicked, this, [this] { Guarded([this] { Memo2DblClick(Memo2); }); });
    const auto bindItem = [this](QAction* item, void (TForm1::*handler)(QObject*)) {
        connect(item, &QAction::triggered, this, [this, item, handler] { Guarded([&] { (this->*handler)(item); }); });
    };
    bindItem(N2, &TForm1::N2Click);
    bindItem(N4, &TForm1::N4Click);
    bindItem(N1, &TForm1::N4Click);
    bindItem(N5, &TForm1::Memo2DblClick);
    bindItem(N6, &TForm1::N6Click);
    const auto bindButton = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
            [this, button, handler] { Guarded([&] { (this->*handler)(button); }); });
    };
    bindButton(Button1, &TForm1::Button1Click);
    bindButton(Button2, &TForm1::Button2Click);
    bindButton(Button3, &TForm1::Button3Click);
}

template <typename Handler> void TForm1::Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("未知错误"));
    }
}

void TForm1::ShowMessage(const QString& text)
{
    try {
        MessageBox::Show(this, text);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop goes on.
    }
}

void TForm1::FormCreate(QObject*)
{
    if (const auto& skipped = Sites().skipped; !skipped.empty()) {
        QString text = QStringLiteral("以下网站文件有错，已跳过：");
        for (const std::string& line : skipped)
            text += QLatin1Char('\n') + QString::fromStdString(line);
        ShowMessage(text);
    }
    // The host settings come first: the search table and the forum address use them.
    // A bad hosts file is reported; the program then runs with the default hosts.
    hosts_ = DefaultHosts();
    Guarded([this] { hosts_ = LoadHosts(HostDefaults(), ResolveDataRoot(options_.dataDir), options_.hostsFile); });
    Guarded([this] { InitSearchEngines(); });
    DataRoot = ResolveDataRoot(options_.dataDir);
    // The page loads in the background while the window opens on the search page.
    WebBrowser1->Navigate(ForumAddress());
}

QString TForm1::ForumAddress() const
{
    return QString::fromStdString(HttpAddress(hosts_, "HostForum", "/forum-3-1.html"));
}

ListBox* TForm1::LeftList(int page) const
{
    return page >= 1 && page < SearchPage() ? sitePages_[static_cast<size_t>(page - 1)].left : nullptr;
}

ListBox* TForm1::BookList(int page) const
{
    return page >= 1 && page < SearchPage() ? sitePages_[static_cast<size_t>(page - 1)].right : nullptr;
}

std::string TForm1::Memo2Text() const
{
    const QString text = Memo2->toPlainText();
    if (memo2FromList_ && text == memo2Shown_)
        return memo2Bytes_;
    return Utf8ToGbk(text.toStdString());
}

void TForm1::SetMemo2Text(const std::string& gbk)
{
    Memo2->setPlainText(Shown(gbk));
    memo2Bytes_ = gbk;
    memo2Shown_ = Memo2->toPlainText();
    memo2FromList_ = true;
}

void TForm1::ResetSitePage()
{
    const int page = PageControlMain->currentIndex();
    if (const Site* site = SiteOnPage(page)) {
        CurrentSiteName = site->folder;
        BookList(page)->Items()->Clear();
    }
}

void TForm1::LeftOnClick(QObject* sender)
{
    auto* list = qobject_cast<ListBox*>(sender);
    ResetSitePage();
    if (!list || list->SelectedRow() < 0)
        return;
    CurrentListName = list->SelectedItem();
    const std::string folder = CacheFolderPath(DataRoot, CurrentSiteName);
    if (!FolderExists(folder))
        MakeFolders(folder); // a failure shows as the missing file below
    const std::string file = CacheFilePath(DataRoot, CurrentSiteName, CurrentListName);
    if (FileExists(file))
        LoadCachedList(file);
    else
        ShowMessage(QStringLiteral("没有数据。请点击更新数据。"));
}

void TForm1::LoadCachedList(const std::string& path)
{
    if (ListBox* list = BookList(PageControlMain->currentIndex()))
        FillFromFile(list, path);
}

void TForm1::FillFromFile(ListBox* list, const std::string& path)
{
    list->Items()->Clear();
    list->Items()->SetEntries(LoadCacheFile(path));
}

void TForm1::RightListClick(QObject* sender)
{
    auto* list = qobject_cast<ListBox*>(sender);
    if (list && list->SelectedRow() >= 0)
        SetMemo2Text(list->SelectedItem());
}

void TForm1::btn_RenewClick(QObject*)
{
    const int page = PageControlMain->currentIndex();
    if (page == kForumPage)
        WebBrowser1->Navigate(ForumAddress());
    else if (const Site* site = SiteOnPage(page))
        RefreshSite(*site);
}

void TForm1::RefreshSite(const Site& site)
{
    if (Refreshing())
        return;
    ListBox* left = LeftList(site.page);
    ListBox* book = BookList(site.page);
    book->Items()->Clear();
    const int index = left->SelectedRow();
    if (index < 0) {
        ShowMessage(QStringLiteral("请选择排行榜"));
        return;
    }
    const std::string listName = left->SelectedItem();
    const RankingList ranking(site, index, DataRoot);

    // The fetch and parse run on a worker; no other handler runs meanwhile, so the
    // steps around them keep their order.
    ListResult result;
    {
        BackgroundRun run(this, QStringLiteral("正在更新 %1 · %2 ……").arg(Shown(site.caption), Shown(listName)),
            options_.progressDelayMs);
        activeRun_ = &run;
        struct Reset {
            BackgroundRun*& run;
            ~Reset() { run = nullptr; }
        } reset { activeRun_ };
        FetchEnv env { hosts_, DataRoot, *client_, *downloader_ };
        run.Run([&](const CancelFlag& cancel) { result = ranking.Fetch(env, &cancel); });
        if (run.cancelled())
            result.cancelled = true;
    }

    if (closeAfterRefresh_) {
        // The window was closed meanwhile: nothing is shown or saved.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (result.cancelled) {
        // Nothing fetched reaches the list or the file: the stored list is shown again.
        if (FileExists(ranking.path()))
            FillFromFile(book, ranking.path());
        return;
    }

    book->Items()->SetEntries(std::move(result.entries));
    CurrentSiteName = site.folder;
    CurrentListName = listName;
    ranking.Save(book->Items()->Entries());
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!firstFrameDone_ && event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        firstFrameDone_ = true;
        watched->removeEventFilter(this);
        // Queued: the window paints its frame while handling this very event.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit firstFrameShown();
                WebBrowser1->WindowShown();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (activeRun_) {
        // The refresh ends first, without showing or saving anything; the window then
        // closes.
        closeAfterRefresh_ = true;
        activeRun_->Cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace shuhai::gui
