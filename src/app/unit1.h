// The main window Form1: every control of the program, and the ranking workflow of the
// twelve site pages (select a list, show its stored copy, refresh it from the site).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QWidget>

#include "actions/search.h"
#include "app/controls.h"
#include "app/file_dialog.h"
#include "app/web_browser.h"
#include "scan/fetch.h"
#include "scan/hosts.h"
#include "sites/site.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace shuhai::gui {

class BackgroundRun;

// Pages of PageControlMain without a site.
inline constexpr int kForumPage = 0;
inline constexpr int kSearchPage = 13;
inline constexpr int kPageCount = 14;

struct FormOptions {
    std::string dataDir; // empty: DataRoot is the executable's folder
    std::string hostsFile; // applied after DataRoot's hosts.ini; empty: none
    BrowserFactory browser; // empty: the web engine view
    int progressDelayMs = 500;
};

class TForm1 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(FormOptions options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls; each one's object name is its member name.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btn_Renew = nullptr;
    MemoBox* Memo2 = nullptr;
    MemoBox* Memo1 = nullptr; // hidden scratch text
    QTabWidget* PageControlMain = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr, *TabSheet6 = nullptr, *TabSheet7 = nullptr, *TabSheet8 = nullptr,
            *TabSheet9 = nullptr, *TabSheet10 = nullptr, *TabSheet11 = nullptr, *TabSheet12 = nullptr,
            *TabSheet13 = nullptr, *TabSheet14 = nullptr;
    WebBrowser* WebBrowser1 = nullptr;
    ListBox *Left_qidian = nullptr, *Right_qidian = nullptr, *Left_sjwx = nullptr, *Right_sjwx = nullptr,
            *Left_xsyd = nullptr, *Right_xsyd = nullptr, *Left_xs8 = nullptr, *Right_xs8 = nullptr,
            *Left_xstx = nullptr, *Right_xstx = nullptr, *Left_xs520 = nullptr, *Right_xs520 = nullptr,
            *Left_cwj = nullptr, *Right_cwj = nullptr, *Left_xxzw = nullptr, *Right_xxzw = nullptr,
            *Left_dwwx = nullptr, *Right_dwwx = nullptr, *Left_79wx = nullptr, *Right_79wx = nullptr,
            *Left_xhxs = nullptr, *Right_xhxs = nullptr, *Left_BookSky = nullptr, *Right_BookSky = nullptr;
    QSplitter *Splitter1 = nullptr, *Splitter2 = nullptr, *Splitter3 = nullptr, *Splitter4 = nullptr,
              *Splitter5 = nullptr, *Splitter6 = nullptr, *Splitter7 = nullptr, *Splitter8 = nullptr,
              *Splitter9 = nullptr, *Splitter10 = nullptr, *Splitter11 = nullptr, *Splitter12 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N6 = nullptr;
    OpenFileDialog* OpenDialog1 = nullptr;

    // The workflow state. DataRoot is this platform's path of the data folder with a
    // trailing "/"; the two names are GBK bytes, empty until a list is selected.
    std::string DataRoot;
    std::string CurrentSiteName;
    std::string CurrentListName;

    const HostTable& Hosts() const { return hosts_; }
    PageFetcher& IdHTTP1() { return *client_; }

    // The list boxes of a site page (1 to 12); nullptr on other pages.
    ListBox* LeftList(int page) const;
    ListBox* BookList(int page) const;

    // Memo2's text as GBK bytes: exactly the entry that RightListClick put there while
    // the text is unchanged, else the text as shown, converted.
    std::string Memo2Text() const;
    void SetMemo2Text(const std::string& gbk);

    // The forum page of page 0.
    QString ForumAddress() const;

    bool Refreshing() const { return activeRun_ != nullptr; }

    // Routines of the workflow; they may throw, their callers report.
    void ResetSitePage();
    void LoadCachedList(const std::string& path);
    void RefreshSite(const Site& site);
    void RefreshQidian();
    void RefreshSjwx();
    void RefreshXsyd();
    void RefreshXs8();
    void RefreshXstx();
    void RefreshXs520();
    void RefreshCwj();
    void RefreshXxzw();
    void RefreshDwwx();
    void Refresh79wx();
    void RefreshXhxs();
    void RefreshBookSky();

    // Fills the search-engine table; the search page's own source provides it.
    void InitSearchEngines();
    SearchEngineTable SearchEngines;

public slots:
    // Event handlers; `sender` is the control or menu item that raised the event.
    void FormCreate(QObject* sender);
    void btn_RenewClick(QObject* sender);
    void LeftOnClick(QObject* sender);
    void RightListClick(QObject* sender);
    void Memo2DblClick(QObject* sender);
    void N2Click(QObject* sender);
    void N4Click(QObject* sender);
    void N6Click(QObject* sender);
    void Button1Click(QObject* sender);
    void Button2Click(QObject* sender);
    void Button3Click(QObject* sender);

signals:
    // The window's first frame is on the screen.
    void firstFrameShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildSitePage(int page);
    void BuildSearchPage();
    void BuildMenus();
    void FitTheTabs();
    // The page, list, geometry and splitters of the last run, kept in the data folder.
    void RestoreWindowState();
    void SaveWindowState();
    void BindEvents();
    // Enter on a book row: that book goes to the reader, as N2 sends the memo's.
    void SendRowToReader(ListBox* list);

    // Runs a handler; what it throws is shown in a message box, never passed on.
    template <typename Handler> void Guarded(Handler&& handler);
    void ShowMessage(const QString& text);

    void FillFromFile(ListBox* list, const std::string& path);

    FormOptions options_;
    HostTable hosts_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<HttpClient> downloader_;
    std::array<ListBox*, kPageCount> left_ {};
    std::array<ListBox*, kPageCount> right_ {};

    std::string memo2Bytes_;
    QString memo2Shown_;
    bool memo2FromList_ = false;

    BackgroundRun* activeRun_ = nullptr;
    bool closeAfterRefresh_ = false;
    bool geometryRestored_ = false;
    // Splitters whose page has been shown, and the left widths read at the start.
    std::set<const QSplitter*> laidOut_;
    std::map<QString, int> leftWidths_;
    bool shown_ = false;
    bool firstFrameDone_ = false;
};

} // namespace shuhai::gui
