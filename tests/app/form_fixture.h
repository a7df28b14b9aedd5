// The real window on a temporary data folder, with the forum browser replaced by a
// recorder and every message box answered by the test; and that window with 小说520's
// lists served on loopback, for the tests of what its refreshes record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/file_dialog.h"
#include "app/list_history.h"
#include "app/message_box.h"
#include "app/movement_delegate.h"
#include "app/unit1.h"
#include "scan/cache_file.h"
#include "scan/files.h"
#include "sites/site_table.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/moving_pages.h"
#include "wait_until.h"

namespace shuhai::testing {

using gui::ListBox;
using gui::TForm1;

class RecordingBrowser final : public gui::WebBrowser {
public:
    using WebBrowser::WebBrowser;
    void Navigate(const QString& address) override { navigations.push_back(address); }
    std::vector<QString> navigations;
};

struct ShownMessage {
    QString caption;
    QString text;
};

// Answers every message box and question of Box() at once and keeps what they said.
class MessageRecorder {
public:
    // Message boxes that tell this recorder; it must outlive them.
    gui::MessageBox Box()
    {
        return gui::MessageBox(
            [this](QWidget*, const QString& caption, const QString& text) {
                shown.push_back({ caption, text });
                if (onShow)
                    onShow(text);
            },
            [this](QWidget*, const QString& caption, const QString& text) {
                shown.push_back({ caption, text });
                if (answers.empty())
                    return false;
                const bool answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const auto& m : shown)
            texts.push_back(m.text);
        return texts;
    }

    std::vector<ShownMessage> shown; // messages and questions, in order
    std::function<void(const QString&)> onShow;
    std::vector<bool> answers; // to the questions, in order; "no" once they run out
};

// File dialogs answered in advance: the next open or save dialog shows nothing and takes
// the name given (empty: cancelled); without one, the toolkit's dialog comes.
class AnsweringFileDialogs final : public gui::FileDialogs {
public:
    void SetNextFileName(const QString& fileName) { next_ = fileName; }

    QString OpenFileName(QWidget* parent) override
    {
        return next_ ? *std::exchange(next_, std::nullopt) : FileDialogs::OpenFileName(parent);
    }
    QString SaveFileName(
        QWidget* parent, const QString& title, const QString& suggested, const QString& filter) override
    {
        return next_ ? *std::exchange(next_, std::nullopt)
                     : FileDialogs::SaveFileName(parent, title, suggested, filter);
    }

private:
    std::optional<QString> next_;
};

inline const QString kNoData = QStringLiteral("没有数据。请点击更新数据。");
inline const QString kChooseList = QStringLiteral("请选择排行榜");

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override
    {
        form.reset();
        for (const auto& m : messages.shown)
            EXPECT_EQ(m.caption, QStringLiteral("书海观潮台") + QString(37, QLatin1Char(' '))) << m.text.toStdString();
    }

    std::string DataRoot() const { return dir_.path().toStdString() + "/"; }

    // Creates and shows the window on the sites of DataRoot's sites folder; `hosts`
    // becomes DataRoot's hosts.ini.
    void MakeForm(const std::string& hosts = "HostForum=forum.example.test:8080\n")
    {
        form.reset(); // the window of an earlier call holds the sites about to be replaced
        WriteFileAtomic(DataRoot() + "hosts.ini", hosts);
        sites = LoadSites(SiteFolders(DataRoot(), {}));
        gui::FormOptions options;
        options.dataRoot = DataRoot();
        options.browser = browserFactory ? browserFactory
                                         : [this](QWidget* parent) { return browser = new RecordingBrowser(parent); };
        if (!realMessageBoxes)
            options.messages = messages.Box();
        options.desktop = desktopBrowser;
        options.hasTray = hasTray;
        options.fileDialogs = &fileDialogs;
        form = std::make_unique<TForm1>(sites, std::move(options));
        const QSignalSpy framed(form.get(), &TForm1::firstFrameShown);
        form->show();
        // The window is whole once its first frame is shown: the pages not on show get
        // their controls then.
        ASSERT_TRUE(WaitUntil([&] { return !framed.isEmpty(); }));
    }

    void ShowPage(int page) { form->pages->setCurrentIndex(page); }

    // Waits until the refresh or batch under way has ended and its end is shown.
    void AwaitRefreshed()
    {
        ASSERT_TRUE(WaitUntil([this] { return !form->Refreshing(); })) << "the refresh did not end";
    }

    // 更新数据 clicked, and the refresh it starts awaited.
    void PressRefreshButton()
    {
        QTest::mouseClick(form->refreshButton, Qt::LeftButton);
        AwaitRefreshed();
    }

    // A mouse click on a row, as the user makes it.
    static void ClickRow(ListBox* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    }

    // Selects list `index` of the site page `page` with the mouse, the page showing.
    void SelectList(int page, int index)
    {
        ShowPage(page);
        ClickRow(form->LeftList(page), index);
    }

    const Site& SiteAt(int page) const { return *sites.OnPage(page); }

    std::string StoredPath(int page, int index) const
    {
        const Site& site = SiteAt(page);
        return CacheFilePath(DataRoot(), site.folder, site.lists.at(static_cast<size_t>(index)));
    }

    // A control of the window by its object name.
    ListBox* List(const char* name) const { return form->findChild<ListBox*>(QString::fromLatin1(name)); }

    static const BookList& EntriesOf(ListBox* list) { return list->Items()->Entries(); }

    MessageRecorder messages;
    bool realMessageBoxes = false; // the modal boxes instead of `messages`
    DesktopBrowser* desktopBrowser = nullptr; // where the window opens addresses; nullptr: xdg-open
    std::function<bool()> hasTray; // whether the desktop has a tray; empty: as the toolkit says
    AnsweringFileDialogs fileDialogs;
    gui::BrowserFactory browserFactory; // the forum page's browser; empty: a RecordingBrowser in `browser`
    SiteRegistry sites = LoadSites({}); // the window's, reloaded by MakeForm; it goes after the window
    std::unique_ptr<TForm1> form;
    RecordingBrowser* browser = nullptr;

private:
    QTemporaryDir dir_;
};

// The window with 小说520's lists answering `page` on loopback (status 500 while it is
// empty), and the site's first list, 总点击榜, selected.
class Xs520FormTest : public FormTest {
public:
    static constexpr int kXs520 = 6; // 小说520's page

protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ServeXs520Page(server, page);
        server.Start();
        MakeForm("HostXs520=" + server.host() + "\n");
        SelectList(kXs520, 0);
        messages.shown.clear(); // "没有数据" of the list not fetched yet
    }

    // Waits until `told` has counted the recordings of `count` lists reaching the window;
    // the queued messages of the history follow.
    static void AwaitTold(QSignalSpy& told, int count = 1)
    {
        while (told.count() < count)
            ASSERT_TRUE(told.wait(5000)) << "the history did not tell the window";
        QCoreApplication::processEvents();
    }

    // A refresh of the selected list as the button makes it, once its recording and
    // follow-up have reached the window.
    void Refresh(const std::string& answer)
    {
        QSignalSpy told(History(), &gui::ListHistory::SnapshotTold);
        page.Set(answer);
        PressRefreshButton();
        AwaitTold(told);
    }

    gui::ListHistory* History() const { return form->findChild<gui::ListHistory*>(); }
    ListBox* Book() const { return form->BookList(kXs520); }
    gui::MovementDelegate* Markers() const { return qobject_cast<gui::MovementDelegate*>(Book()->itemDelegate()); }

    MovingPages pages;
    ServedPage page;
    LoopbackHttpServer server;
};

} // namespace shuhai::testing
