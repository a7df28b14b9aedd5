// The main window Form1: every control of the program, and the ranking workflow of the
// site pages, one a site of the site table (select a list, show its stored copy,
// refresh it from the site).
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDateTime>
#include <QWidget>

#include "actions/browser.h"
#include "actions/search.h"
#include "app/controls.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/web_browser.h"
#include "history/book.h"
#include "scan/fetch.h"
#include "scan/hosts.h"
#include "sites/batch_refresh.h"
#include "sites/refresh.h"
#include "sites/site.h"
#include "sites/site_table.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QShortcut;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;

namespace shuhai::gui {

class AutoRefresh;
class BackgroundJob;
class BatchProgress;
class FollowsWindow;
class ListHistory;
class MovementLine;
class StatusLine;

// The forum page of the page control; the site pages follow it in the order of the site
// table, and the search page comes last.
inline constexpr int kForumPage = 0;

struct FormOptions {
    std::string dataRoot; // the data folder of the run, with a trailing "/"
    std::string hostsFile; // applied after DataRoot's hosts.ini; empty: none
    std::string demoHosts; // "Name=value" lines of the sample server, applied last
    BrowserFactory browser; // empty: the web engine view
    // How the window speaks to the user and reaches the desktop; tests give their own.
    MessageBox messages; // the modal boxes unless given
    DesktopBrowser* desktop = nullptr; // where addresses open; nullptr: xdg-open
    FileDialogs* fileDialogs = nullptr; // nullptr: the toolkit's dialogs
    int progressDelayMs = 500;
    // Whether the desktop has a tray to close to; empty: as the toolkit says.
    std::function<bool()> hasTray;
};

class TForm1 final : public QWidget {
    Q_OBJECT

public:
    // One page for each of `sites`, which outlive the window.
    explicit TForm1(const SiteRegistry& sites, FormOptions options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named by their role. Each keeps its own object name (Panel1, Memo2, N4,
    // ...), by which the saved window state and the tests find it.
    QFrame* topStrip = nullptr;
    QFrame* refreshPanel = nullptr;
    QPushButton* refreshButton = nullptr;
    MemoBox* detailMemo = nullptr;
    MemoBox* scratchMemo = nullptr; // hidden scratch text
    QTabWidget* pages = nullptr;
    // The forum and search pages; a site page's controls are named from its site file
    // (tab sheet and splitter) and key ("Left_" + key, "Right_" + key).
    QWidget *forumTab = nullptr, *searchTab = nullptr;
    WebBrowser* forumBrowser = nullptr;
    QLineEdit* searchKeyword = nullptr;
    QRadioButton *byTitle = nullptr, *byAuthor = nullptr;
    // The search engines' check boxes, row i of SearchEngines in engineBoxes[i].
    std::array<QCheckBox*, kSearchEngineCount> engineBoxes {};
    QPushButton *searchButton = nullptr, *promotedBookButton = nullptr, *bugReportButton = nullptr;
    QMenu *bookMenu = nullptr, *memoMenu = nullptr;
    QAction *shopSearchItem = nullptr, *sendToReaderItem = nullptr, *bookMenuSeparator = nullptr,
            *copyTitleItem = nullptr, *selectAllItem = nullptr, *copyAllItem = nullptr;
    // The book-list popup's history items: find the book in every list, its rank over time.
    QAction *findBookItem = nullptr, *trendItem = nullptr;
    QAction *followItem = nullptr, *followsItem = nullptr, *exportItem = nullptr;
    // The left lists' menu: every list of the site, every list of every site.
    QMenu* listsMenu = nullptr;
    QAction *refreshSiteItem = nullptr, *refreshAllItem = nullptr, *autoRefreshItem = nullptr;
    // Under the page control: how the shown list's last refresh went.
    StatusLine* statusLine = nullptr;
    OpenFileDialog* readerDialog = nullptr;

    // The workflow state. DataRoot is this platform's path of the data folder with a
    // trailing "/"; the site's folder and the list name are GBK bytes, empty until a list
    // is selected.
    std::string DataRoot;
    std::string CurrentSiteFolder;
    std::string CurrentListName;

    const HostTable& Hosts() const { return hosts_; }
    const SiteRegistry& Sites() const { return sites_; }
    const MessageBox& Messages() const { return options_.messages; }
    DesktopBrowser& Desktop() const { return *desktop_; }

    // The list boxes of a site page, its controls made first if they are still to come;
    // nullptr on other pages.
    ListBox* LeftList(int page);
    ListBox* BookList(int page);
    // The page after the site pages.
    int SearchPage() const { return static_cast<int>(sitePages_.size()) + 1; }

    // detailMemo's text as GBK bytes: exactly the entry that ShowChosenBook put there while
    // the text is unchanged, else the text as shown, converted.
    std::string DetailMemoText() const;
    // The book the memo names: the fields of the selected row while the memo holds it,
    // else those the memo's text shows.
    BookFields ChosenBook();
    void SetDetailMemoText(const std::string& gbk);

    // The forum page of page 0.
    QString ForumAddress() const;

    // A refresh or a batch is under way on the window's worker.
    bool Refreshing() const;

    // Routines of the workflow; they may throw, their callers report.
    void ResetSitePage();
    void LoadCachedList(const std::string& path);
    // Starts the refresh of the selected list of `site`'s page: the rest of the window
    // takes no input until it has been shown and saved, or cancelled.
    void RefreshSite(const Site& site);
    // Starts the refresh and save of every list of `sites` as one batch.
    void RefreshSites(const std::vector<const Site*>& sites);
    // Starts a batch of every list given; nothing while another refresh runs. The window
    // stays usable meanwhile: its progress and "取消" sit in the status line, each list
    // shown gets its new entries as they are stored, and the batch ends with its summary.
    void RefreshLists(const std::vector<BatchList>& lists);
    // "定时更新" is due: the followed lists, or all, as set.
    void AutoRefreshDue();
    // The tray icon while "关闭时最小化到托盘" is set and the desktop has a tray.
    void UpdateTray();
    bool HasTray() const;

    // Fills the search-engine table; the search page's own source provides it.
    void InitSearchEngines();
    SearchEngineTable SearchEngines;

public slots:
    // Event handlers. A handler that serves several controls takes the one that raised the
    // event: the list clicked, or the menu item whose Tag says what to do.
    void StartUp();
    void RefreshShownPage();
    void ShowChosenList(QObject* list);
    void ShowChosenBook(QObject* list);
    // Selects the row of `list` that holds `entry`, else the first that names `book`, and
    // shows it in the memo.
    void SelectBook(ListBox* list, const std::string& entry, const BookFields& book);
    void SelectMemoText();
    void SendToReader();
    void CopyTitleOrSearchShop(QObject* item);
    void CopyMemoText();
    // "导出榜单…": the shown list as CSV or JSON, into a file the user picks.
    void ExportShownList();
    void RefreshSiteLists();
    void RefreshAllSites();
    void SearchTickedEngines();
    void OpenPromotedBook();
    void OpenBugReportPage();

signals:
    // The window's first frame is on the screen.
    void firstFrameShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the sites and hosts of the run could not take, told once before the window
    // is built; the hosts are then the run's.
    void ReportSkippedSites();
    void ResolveHosts();
    void BuildControls();
    void AddSiteTab(const Site& site);
    // The controls of site page `page` unless they exist; nothing on other pages.
    void MakeSitePage(int page);
    void MakeEverySitePage();
    // The menus and events of a site page's lists.
    void BindSiteLists(ListBox* left, ListBox* right);
    void BuildSearchPage();
    void BuildMenus();
    void FitTheTabs();
    // The page, list, geometry and splitters of the last run, kept in the data folder.
    void RestoreWindowState();
    void SaveWindowState();
    void BindEvents();
    // Enter on a book row: that book goes to the reader, as 发送到小说阅读器 sends the memo's.
    void SendRowToReader(ListBox* list);

    // Runs a handler; what it throws is shown in a message box, never passed on.
    template <typename Handler> void Guarded(Handler&& handler);
    void ShowMessage(const QString& text);

    void FillFromFile(ListBox* list, const std::string& path);
    // The list a refresh saved (or kept) at `path`, shown in `list`.
    void ShowSaved(ListBox* list, const std::string& path, const ListResult& result, const SaveOutcome& saved);
    void RecordStatus(const Site& site, int index, const ListResult& result, const SaveOutcome& saved);
    // The status of a kept list, dated now by the newest snapshot with entries.
    void DateKeptList(const std::string& siteKey, int index, int64_t lastGood);
    void ShowStatusOfPage(int page);

    // Runs `work` on the worker; `ended` gets what it threw, on this thread, unless the
    // window was closed meanwhile.
    void StartJob(std::function<void(CancelFlag& cancel)> work, std::function<void(std::exception_ptr)> ended);
    void JobEnded(std::exception_ptr error);
    void ShowRefreshed(const Site& site, int index, const std::string& listName, const RefreshOutcome& refreshed);
    // A list of the batch is stored: its status, and its page's book list when it shows it.
    void ShowBatchList(const BatchList& list, const ListResult& result, const SaveOutcome& saved, size_t done);
    // 更新数据, F5 and the batch items: off while a refresh runs.
    void EnableRefreshing(bool enabled);

    const SiteRegistry& sites_;
    // The failed refreshes of this run that kept their stored lists, by page and index:
    // what the status line says of them.
    struct KeptList {
        ListResult result;
        QDateTime at;
    };
    std::map<std::pair<int, int>, KeptList> keptLists_;
    // When the history last recorded with entries a list whose failure it told before
    // the refresh was shown.
    std::map<std::pair<int, int>, int64_t> toldLastGood_;
    FormOptions options_;
    // The desktop's browser and the toolkit's dialogs, where the options give none.
    std::unique_ptr<DesktopBrowser> ownDesktop_;
    DesktopBrowser* desktop_;
    FileDialogs ownFileDialogs_;
    FileDialogs& fileDialogs_;
    HostTable hosts_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<HttpClient> downloader_;
    std::unique_ptr<BackgroundJob> job_;
    std::function<void(std::exception_ptr)> jobEnded_;
    std::unique_ptr<QWidget> refreshProgress_; // the single refresh's dialog
    BatchProgress* batchProgress_ = nullptr;
    QShortcut* refreshKey_ = nullptr;
    // A site page's tab comes with the window; its controls when it is first shown or
    // asked for, else just after the first frame: making a dozen of them would hold up
    // the window.
    struct SitePage {
        const Site* site;
        QWidget* tab;
        ListBox* left = nullptr;
        ListBox* right = nullptr;
    };
    std::vector<SitePage> sitePages_; // page 1 is sitePages_[0]

    std::string detailBytes_;
    QString detailShown_;
    bool detailFromList_ = false;

    // Beside the status line, how the shown list moved; and the history of the lists.
    MovementLine* movementLine_ = nullptr;
    ListHistory* history_ = nullptr;
    FollowsWindow* follows_ = nullptr;
    AutoRefresh* autoRefresh_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    bool quitting_ = false; // the tray's 退出: close for real

    bool closeAfterRefresh_ = false;
    bool geometryRestored_ = false;
    // Splitters whose page has been shown, and the left widths read at the start (a
    // page made later takes its width from there).
    std::set<const QSplitter*> laidOut_;
    std::map<QString, int> leftWidths_;
    bool shown_ = false;
    bool firstFrameDone_ = false;
};

} // namespace shuhai::gui
