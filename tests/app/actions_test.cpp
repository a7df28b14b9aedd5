// The book actions and the search page driven through the real window: the reader and
// the browser are recording scripts, the desktop browser a recorder.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "actions/browser.h"
#include "app/desktop_browser.h"
#include "app/file_dialog.h"
#include "form_fixture.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

namespace fs = std::filesystem;

// Clicks the form's menu items, buttons and keys and checks what leaves the program: processes
// started, URLs opened, messages shown, the clipboard and path.txt. The fixture clears BROWSER and
// puts a recorder in place of the desktop browser, so addresses are collected in memory until a
// test calls UseBrowserScript, which sends them to a script instead. Scripts run as separate
// processes and leave one record file each, which Records waits for and sorts. Message answers and
// the file dialog's result must be set before the action that uses them.
const QString kChooseBook = QStringLiteral("请先选择一本书");
const QString kReaderUnknown = QStringLiteral("墨舟书房的位置未保存！请指明！");

const char kHosts[] = "HostForum=forum.test\nHostPromotedBook=promo.test\nHostJoyo=joyo.test\n"
                      "HostBookSky=sky.test\nHostDwwxSearch=dw.test\nHostFeiku=fk.test\nHostXs8=xs8.test\n"
                      "HostDangdang=dd.test\n";

// Opens nothing; keeps every URL, and fails on the call numbered `failAt` (1-based).
class RecordingDesktop final : public DesktopBrowser {
public:
    // A failing call is counted but its URL is not kept: with failAt at 3, three calls leave two
    // URLs. Calls count from 1, so the default failAt of 0 makes none of them fail.
    void OpenUrl(const std::string& url) override
    {
        ++calls;
        if (calls == failAt)
            throw BrowserError("desktop browser failed on call " + std::to_string(calls));
        urls.push_back(url);
    }
    std::vector<std::string> urls;
    int calls = 0;
    int failAt = 0;
};

// Builds the form with fixed test hosts and keeps the user's BROWSER setting out of the tests,
// restoring it at the end.
class ActionsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // A variable that is not set leaves the optional empty, so TearDown can remove it again
        // instead of setting it to "".
        if (const char* value = std::getenv("BROWSER"))
            savedBrowser_ = value;
        unsetenv("BROWSER");
        // No test reaches the real desktop browser.
        desktopBrowser = &desktop;
        MakeForm(kHosts);
    }
    void TearDown() override
    {
        if (savedBrowser_)
            setenv("BROWSER", savedBrowser_->c_str(), 1);
        else
            unsetenv("BROWSER");
        FormTest::TearDown();
    }

    // The name is appended without a slash, so this relies on DataRoot() ending in one.
    std::string Path(const std::string& name) const { return DataRoot() + name; }

    // A script that writes its argument count and its arguments in brackets to
    // `record` + "." + its process id, renamed into place when complete.
    void WriteRecorder(const std::string& script, const std::string& record) const
    {
        // The shell replaces $$ with its own process id when the script runs, so several processes
        // started from one script write separate records and none overwrites another.
        std::ofstream(script) << "#!/bin/sh\nout='" << record << "'.$$\n"
                              << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
                                 " > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        chmod(script.c_str(), 0755);
    }

    // Every record written under the prefix, once `count` are there (ten seconds at
    // most), sorted; the processes are independent, so their order is not known.
    std::vector<std::string> Records(const std::string& prefix, size_t count) const
    {
        std::vector<std::string> records;
        for (int i = 0; i < 1000; ++i) {
            // Each round reads the folder afresh; without the clear, records found in an earlier
            // round would be counted twice.
            records.clear();
            for (const auto& entry : fs::directory_iterator(fs::path(prefix).parent_path())) {
                const std::string name = entry.path().string();
                // The prefix is compared with its dot, so other names that merely begin alike do
                // not match. Names with ".tmp" are records still being written.
                if (name.rfind(prefix + ".", 0) == 0 && name.find(".tmp") == std::string::npos)
                    records.push_back(ReadWholeFile(name));
            }
            // With a count of 0 this ends after the first round, which is what RecordsAfterAWhile
            // uses. More records than asked for are returned too, so a comparison with the result
            // also notices an extra process.
            if (records.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(records.begin(), records.end());
        return records;
    }

    // Gives the started processes a moment, then the records there are.
    std::vector<std::string> RecordsAfterAWhile(const std::string& prefix) const
    {
        // A test that expects no process has nothing to wait for, so it allows 200 ms for a
        // wrongly started one to leave its record.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Records(prefix, 0);
    }

    // After this call addresses no longer reach `desktop`; they have to be read with
    // Records(Path("opened"), ...).
    void UseBrowserScript()
    {
        WriteRecorder(Path("browser"), Path("opened"));
        setenv("BROWSER", Path("browser").c_str(), 1);
    }

    // The reader stands in a folder whose name has a space.
    std::string MakeReader()
    {
        fs::create_directory(Path("my reader"));
        const std::string reader = Path("my reader/reader");
        WriteRecorder(reader, Path("started"));
        return reader;
    }

    void Tick(std::initializer_list<QCheckBox*> ticked)
    {
        // Sets every box, not only the named ones, so boxes ticked in the form's start state are
        // cleared and an empty list means no engine.
        for (QCheckBox* box : form->engineBoxes)
            box->setChecked(std::find(ticked.begin(), ticked.end(), box) != ticked.end());
    }

    RecordingDesktop desktop;

private:
    std::optional<std::string> savedBrowser_;
};

TEST_F(ActionsTest, FirstSendAsksForTheReaderAndStoresItsPath)
{
    const std::string reader = MakeReader();
    form->scratchMemo->setPlainText(QStringLiteral("earlier"));
    form->SetDetailMemoText(G("【玄幻】 『斗罗 大陆』   作者:【唐家三少】"));
    // The dialog's answer is prepared in advance because trigger() runs the whole action, message
    // and dialog included, before it returns.
    fileDialogs.SetNextFileName(QString::fromStdString(reader));
    form->sendToReaderItem->trigger();

    EXPECT_EQ(messages.Texts(), std::vector<QString> { kReaderUnknown });
    // The file holds exactly the chosen path, without a line break.
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), reader);
    // The title has a space in it, so the reader gets two arguments. The category field in front
    // and the author behind are not passed on.
    EXPECT_EQ(Records(Path("started"), 1), std::vector<std::string> { "2\n[斗罗]\n[大陆]\n" });
    EXPECT_EQ(form->scratchMemo->toPlainText(), QStringLiteral("earlier"));

    // The next send reads the stored path: no message, no dialog.
    form->SetDetailMemoText(G("『凡人修仙传』"));
    messages.shown.clear();
    form->sendToReaderItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    // The first send's record is still in the folder, so two are expected. Sorting puts the one
    // starting with "1" first although it was written later.
    EXPECT_EQ(Records(Path("started"), 2), (std::vector<std::string> { "1\n[凡人修仙传]\n", "2\n[斗罗]\n[大陆]\n" }));
    EXPECT_EQ(form->scratchMemo->toPlainText(), QStringLiteral("earlier"));
}

TEST_F(ActionsTest, EnterOnABookRowSendsThatBookToTheReader)
{
    const std::string reader = MakeReader();
    // A stored location keeps the message and the file dialog out of this test.
    WriteFileAtomic(Path("path.txt"), reader);
    ASSERT_TRUE(MakeFolders(Path("小说520")));
    // Each line of the stored list becomes a row: 甲书 is row 0 and 乙书 row 1.
    WriteFileAtomic(StoredPath(6, 0), G("『甲书』") + "\r\n" + G("『乙书』") + "\r\n");
    SelectList(6, 0);
    ListBox* books = form->BookList(6);
    ClickRow(books, 0);
    // Down selects the next row as ever; Enter sends it, whatever the memo was made to say.
    QTest::keyClick(books, Qt::Key_Down);
    // The memo now names a book that is in no row. If Enter merely triggered the menu item, the
    // reader would get 别的 instead of 乙书.
    form->detailMemo->setPlainText(QStringLiteral("『别的』"));
    QTest::keyClick(books, Qt::Key_Return);
    EXPECT_EQ(books->SelectedRow(), 1);
    EXPECT_EQ(Records(Path("started"), 1), std::vector<std::string> { "1\n[乙书]\n" });
    // Enter has also put the row's entry back into the memo, over the text set above.
    EXPECT_EQ(form->DetailMemoText(), G("『乙书』"));
    EXPECT_TRUE(messages.shown.empty());

    // Without a chosen row it is the menu item on an empty memo.
    ShowPage(10);
    form->detailMemo->clear();
    // Key_Enter is the keypad's key and Key_Return the main one used above, so both are covered.
    QTest::keyClick(form->BookList(10), Qt::Key_Enter);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kChooseBook });
}

TEST_F(ActionsTest, TitleWithShellMetacharactersReachesTheReaderAsPlainWords)
{
    const std::string reader = MakeReader();
    WriteFileAtomic(Path("path.txt"), reader);
    form->SetDetailMemoText(G("『a;b $(touch ") + Path("pwned") + G(") `id`|c&』"));
    form->sendToReaderItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    // The title is split at its three spaces into four words, with the metacharacters left inside
    // them. The count relies on the data root's path having no space.
    EXPECT_EQ(Records(Path("started"), 1),
        std::vector<std::string> { "4\n[a;b]\n[$(touch]\n[" + Path("pwned") + ")]\n[`id`|c&]\n" });
    EXPECT_FALSE(FileExists(Path("pwned")));
}

TEST_F(ActionsTest, EmptyPathFileEndsSilently)
{
    MakeReader();
    // An empty path.txt is not treated like a missing one: the user is not asked for a location,
    // and the send ends without a message or a start.
    WriteFileAtomic(Path("path.txt"), "");
    form->SetDetailMemoText(G("『斗罗大陆』"));
    form->sendToReaderItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(RecordsAfterAWhile(Path("started")).empty());
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), "");
}

TEST_F(ActionsTest, CancelledDialogWritesNothing)
{
    MakeReader();
    form->scratchMemo->setPlainText(QStringLiteral("earlier"));
    form->SetDetailMemoText(G("『斗罗大陆』"));
    // A null file name stands for a dialog closed without a choice.
    fileDialogs.SetNextFileName(QString());
    form->sendToReaderItem->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kReaderUnknown });
    // No file may be created here, since an empty path.txt would make later sends end silently
    // instead of asking again.
    EXPECT_FALSE(FileExists(Path("path.txt")));
    EXPECT_TRUE(RecordsAfterAWhile(Path("started")).empty());
    EXPECT_EQ(form->scratchMemo->toPlainText(), QStringLiteral("earlier"));
}

TEST_F(ActionsTest, PathFileWithALineBreakStillStartsTheReader)
{
    const std::string reader = MakeReader();
    WriteFileAtomic(Path("path.txt"), reader + "\r\n");
    form->SetDetailMemoText(G("『斗罗大陆』"));
    form->sendToReaderItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Records(Path("started"), 1), std::vector<std::string> { "1\n[斗罗大陆]\n" });
    // The line break is dropped only from the value that is used; the file keeps its bytes.
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), reader + "\r\n");
}

TEST_F(ActionsTest, ReaderThatDoesNotStartIsToldAndCanBeChosenAgain)
{
    const std::string reader = MakeReader();
    const std::string missing = Path("no such reader");
    WriteFileAtomic(Path("path.txt"), missing + "\n");
    form->SetDetailMemoText(G("『斗罗大陆』"));

    // Declined: the message names the location and the reason; path.txt stays.
    form->sendToReaderItem->trigger();
    // No answer was prepared, and the single message shows that the question counted as declined:
    // nothing further was asked or chosen.
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("墨舟书房没有启动。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("位置：") + QString::fromStdString(missing))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("”：没有这个文件\n"))) << text.toStdString(); // the reason in Chinese
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), missing + "\n");

    // Accepted: the dialog picks the reader, which is kept and started.
    messages.shown.clear();
    messages.answers = { true };
    fileDialogs.SetNextFileName(QString::fromStdString(reader));
    form->sendToReaderItem->trigger();
    // The one message is the question about the missing reader. The newly chosen one starts, so no
    // second question follows.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), reader);
    EXPECT_EQ(Records(Path("started"), 1), std::vector<std::string> { "1\n[斗罗大陆]\n" });

    // A pick that does not start either is told again, until the user gives up.
    WriteFileAtomic(Path("path.txt"), missing);
    messages.shown.clear();
    messages.answers = { true };
    // The picked file exists but is no program, so this start fails as well. The one prepared
    // answer is used up by the first question, and the second counts as declined, which ends the
    // loop with two messages.
    fileDialogs.SetNextFileName(QString::fromStdString(Path("path.txt")));
    form->sendToReaderItem->trigger();
    EXPECT_EQ(messages.shown.size(), 2u);
    // The choice is stored although it did not start, so path.txt now contains its own path.
    EXPECT_EQ(ReadWholeFile(Path("path.txt")), Path("path.txt"));
}

TEST_F(ActionsTest, PathFileThatCannotBeWrittenIsReported)
{
    // A folder named "path.txt" is no stored location, and the picked path cannot replace it.
    const std::string reader = MakeReader();
    // The inner folder makes "path.txt" a directory that is not empty, which a rename of a file
    // cannot replace.
    fs::create_directories(Path("path.txt/inside"));
    form->scratchMemo->setPlainText(QStringLiteral("earlier"));
    form->SetDetailMemoText(G("『斗罗大陆』"));
    fileDialogs.SetNextFileName(QString::fromStdString(reader));
    form->sendToReaderItem->trigger();
    // The first message asks for the location as if none were stored; the second reports that the
    // choice could not be written.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, kReaderUnknown);
    EXPECT_TRUE(messages.shown[1].text.contains(QStringLiteral("path.txt"))) << messages.shown[1].text.toStdString();
    // The chosen reader could have run, but a location that was not stored is not started either.
    EXPECT_TRUE(RecordsAfterAWhile(Path("started")).empty());
    EXPECT_EQ(form->scratchMemo->toPlainText(), QStringLiteral("earlier"));
}

TEST_F(ActionsTest, EmptyMemoShowsTheMessageOncePerAction)
{
    UseBrowserScript();
    form->detailMemo->clear();
    // Three actions that need a title, each with its own message; none may go on to open a page or
    // write path.txt.
    form->sendToReaderItem->trigger();
    form->copyTitleItem->trigger();
    form->shopSearchItem->trigger();
    EXPECT_EQ(messages.Texts(), (std::vector<QString> { kChooseBook, kChooseBook, kChooseBook }));
    EXPECT_TRUE(RecordsAfterAWhile(Path("opened")).empty());
    EXPECT_FALSE(FileExists(Path("path.txt")));
}

TEST_F(ActionsTest, MemoWithoutTitleDoesNothing)
{
    UseBrowserScript();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The memo has text but no 『 or 』, so the title comes out empty. That differs from an empty
    // memo: the actions end without a message, and the clipboard keeps its content.
    form->detailMemo->setPlainText(QStringLiteral("斗罗大陆 唐家三少"));
    form->sendToReaderItem->trigger();
    form->copyTitleItem->trigger();
    form->shopSearchItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(RecordsAfterAWhile(Path("opened")).empty());
}

TEST_F(ActionsTest, TitleGoesAloneToTheClipboard)
{
    form->SetDetailMemoText(G("【玄幻】 『斗罗 大陆』   作者:【唐家三少】"));
    form->copyTitleItem->trigger();
    // Here the space stays in the title; only the reader's arguments are split at it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("斗罗 大陆"));
    EXPECT_EQ(messages.Texts(), std::vector<QString> { QStringLiteral("ok!") });
}

TEST_F(ActionsTest, ShopSearchPutsTheTitleIntoTheAddressUnencoded)
{
    UseBrowserScript();
    form->SetDetailMemoText(G("『a b&书』"));
    form->shopSearchItem->trigger();
    EXPECT_TRUE(messages.shown.empty());
    // The space and the GBK bytes are encoded only on the way to the browser. The title's "&"
    // stays as it is, so the shop sees "a b" as the search word and the rest as another parameter.
    EXPECT_EQ(Records(Path("opened"), 1),
        std::vector<std::string> {
            "1\n[http://joyo.test/search/search.asp?source=tavinek&searchWord=a%20b&%CA%E9]\n" });
}

TEST_F(ActionsTest, SelectAllAndCopyAll)
{
    form->detailMemo->setPlainText(QStringLiteral("【玄幻】 『斗罗大陆』\n第二行"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form->selectAllItem->trigger();
    // Only the lengths are compared, because Qt's selectedText() has a paragraph separator where
    // toPlainText() has a line feed.
    EXPECT_EQ(form->detailMemo->textCursor().selectedText().size(), form->detailMemo->toPlainText().size());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Moving the cursor drops the selection, so the copy has to take the whole memo by itself and
    // not what was selected before.
    form->detailMemo->moveCursor(QTextCursor::Start);
    form->copyAllItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("【玄幻】 『斗罗大陆』\n第二行"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ActionsTest, FixedButtonsOpenTheirPages)
{
    form->promotedBookButton->click();
    form->bugReportButton->click();
    // With BROWSER cleared by the fixture, both clicks arrive at the recorder in the order they
    // were made.
    EXPECT_EQ(desktop.urls, (std::vector<std::string> { "http://promo.test/", "http://forum.test/" }));

    UseBrowserScript();
    form->bugReportButton->click();
    EXPECT_EQ(Records(Path("opened"), 1), std::vector<std::string> { "1\n[http://forum.test/]\n" });
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ActionsTest, StartStateSearchOpensOneWindow)
{
    form->searchKeyword->setText(QStringLiteral("书"));
    form->searchButton->click();
    // Nothing was ticked or chosen beforehand, so this also fixes the form's start state: only the
    // first engine, searching by title.
    EXPECT_EQ(desktop.urls,
        std::vector<std::string> { "http://sky.test/Search.aspx?SearchType=ForBookName&BookName=%E4%B9%A6" });
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ActionsTest, EnterInTheKeywordBoxSearches)
{
    form->searchKeyword->setText(QStringLiteral("书"));
    QTest::keyClick(form->searchKeyword, Qt::Key_Return);
    EXPECT_EQ(desktop.urls,
        std::vector<std::string> { "http://sky.test/Search.aspx?SearchType=ForBookName&BookName=%E4%B9%A6" });
}

TEST_F(ActionsTest, AllSixEnginesInRowOrder)
{
    form->byAuthor->setChecked(true);
    Tick({ form->engineBoxes[0], form->engineBoxes[1], form->engineBoxes[2], form->engineBoxes[3], form->engineBoxes[4],
        form->engineBoxes[5] });
    form->searchKeyword->setText(QStringLiteral("书 a&b"));
    form->searchButton->click();
    // The two treatments of "&" show side by side: rows 0, 1 and 3 send %26 as part of the
    // keyword, while rows 2, 4 and 5 leave it in place. The percent signs of the first group are
    // not encoded again on the way to the browser.
    const std::vector<std::string> expected = {
        "http://sky.test/Search.aspx?SearchType=ForAuthorName&BookName=%E4%B9%A6%20%61%26%62",
        "http://dw.test/search.jsp?type_author=1&searchstr=%E4%B9%A6%20%61%26%62",
        "http://fk.test/book/search.aspx?SearchClass=0&SearchKey=%CA%E9%20a&b",
        "http://xs8.test/search.php?t=author&k=%CA%E9%20%61%26%62",
        "http://joyo.test/search/search.asp?searchType=1&source=tavinek&searchKind=author&bestSaleNum=3&pageletid="
        "headsearch&searchWord=%CA%E9%20a&b",
        "http://dd.test/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&"
        "key2=%CA%E9%20a&b",
    };
    EXPECT_EQ(desktop.urls, expected);
    EXPECT_TRUE(messages.shown.empty());

    // The same six through the BROWSER program: six processes, one address each.
    UseBrowserScript();
    form->searchButton->click();
    std::vector<std::string> records;
    for (const auto& url : expected)
        records.push_back("1\n[" + url + "]\n");
    // Six independent processes finish in no fixed order, so the expected records are sorted as
    // Records sorts its own; row order was already checked through `desktop`.
    std::sort(records.begin(), records.end());
    EXPECT_EQ(Records(Path("opened"), 6), records);
}

TEST_F(ActionsTest, KeywordCharacterWithoutGbkFormGoesInItsGb18030Form)
{
    Tick({ form->engineBoxes[3] });
    form->searchKeyword->setText(QStringLiteral("😀书"));
    form->searchButton->click();
    // 😀 takes the four GB18030 bytes 94 39 FC 36. Two of them are the ASCII digits 9 and 6, which
    // are still written as %39 and %36 because this engine's encoding converts every byte.
    EXPECT_EQ(desktop.urls, std::vector<std::string> { "http://xs8.test/search.php?t=title&k=%94%39%FC%36%CA%E9" });
}

TEST_F(ActionsTest, NoBoxTickedOpensNothing)
{
    Tick({});
    form->searchKeyword->setText(QStringLiteral("书"));
    form->searchButton->click();
    EXPECT_TRUE(desktop.urls.empty());
    // The recorder counts a call before it can fail, so 0 shows that no opening was even tried.
    EXPECT_EQ(desktop.calls, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ActionsTest, FailingBrowserStopsTheLaterRows)
{
    Tick({ form->engineBoxes[0], form->engineBoxes[1], form->engineBoxes[2], form->engineBoxes[3], form->engineBoxes[4],
        form->engineBoxes[5] });
    form->searchKeyword->setText(QStringLiteral("abc"));
    desktop.failAt = 3;
    form->searchButton->click();
    // Rows 0 and 1 are opened and row 2 fails. A loop that went on would have raised the count to
    // 6.
    EXPECT_EQ(desktop.calls, 3);
    EXPECT_EQ(desktop.urls,
        (std::vector<std::string> {
            "http://sky.test/Search.aspx?SearchType=ForBookName&BookName=%61%62%63",
            "http://dw.test/search.jsp?type_bookname=1&searchstr=%61%62%63",
        }));
    EXPECT_EQ(messages.Texts(), std::vector<QString> { QStringLiteral("desktop browser failed on call 3") });

    // A BROWSER program that cannot start: one message naming it, nothing opened.
    messages.shown.clear();
    setenv("BROWSER", Path("missing-browser").c_str(), 1);
    form->searchButton->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromStdString(Path("missing-browser"))));
    // The count is still 3 from the first search: once BROWSER is set, a failed start does not
    // fall back to the desktop browser. The single message shows that the other five engines were
    // not tried.
    EXPECT_EQ(desktop.calls, 3);
}

TEST_F(ActionsTest, DesktopWithoutABrowserIsToldInTheMessageBox)
{
    // xdg-open is a script in a folder that stands for the whole PATH.
    struct RestoredPath {
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        // Restoring in a destructor also covers the ASSERT lines below, which leave the test early
        // when they fail.
        ~RestoredPath() { setenv("PATH", saved.c_str(), 1); }
    } restoredPath;
    fs::create_directory(Path("bin"));
    // With only this folder in PATH, an xdg-open installed on the machine cannot be found in place
    // of the script.
    setenv("PATH", Path("bin").c_str(), 1);
    desktopBrowser = nullptr; // the desktop's own, through xdg-open
    MakeForm(kHosts);
    struct Case {
        const char* name;
        const char* script; // nullptr: no xdg-open at all
        QString said;
    };
    const Case cases[] = {
        { "no xdg-open", nullptr, QStringLiteral("找不到 xdg-open") },
        { "no handler", "echo \"xdg-open: no method available for opening 'x'\" >&2; exit 3",
            QStringLiteral("no method available") },
        { "silent failure", "exit 4", QStringLiteral("退出码 4") },
        // printf is the shell's own; mv is not on that PATH.
        { "opened", "printf '%s' \"$1\" > '@@.tmp' && /bin/mv '@@.tmp' '@@'", QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // Removes the script of the previous case; when there is none, fs::remove just returns
        // false. Without this, an older script could answer for a case that wants no xdg-open.
        fs::remove(Path("bin/xdg-open"));
        if (c.script) {
            std::string script = c.script;
            // Puts the record's path in place of each "@@", so '@@.tmp' becomes the path of
            // "opened" with ".tmp" after it. The search restarts at the beginning each time and
            // ends only because the path has no "@@" of its own.
            for (size_t at; (at = script.find("@@")) != std::string::npos;)
                script.replace(at, 2, Path("opened"));
            std::ofstream(Path("bin/xdg-open")) << "#!/bin/sh\n" << script << "\n";
            chmod(Path("bin/xdg-open").c_str(), 0755);
        }
        form->bugReportButton->click();
        if (c.said.isEmpty()) {
            // Waits for either outcome, so a message that should not appear fails the next check
            // at once instead of after the full waiting time.
            ASSERT_TRUE(WaitUntil([&] { return FileExists(Path("opened")) || !messages.shown.empty(); }));
            // The text after << is evaluated only when the check fails, so shown[0] is not touched
            // while the list is empty.
            EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
            EXPECT_EQ(ReadWholeFile(Path("opened")), "http://forum.test/");
            continue;
        }
        // Told at once, or as soon as xdg-open gives up on a slow machine.
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
        ASSERT_EQ(messages.shown.size(), 1u);
        const QString text = messages.shown[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("没有可用的浏览器"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        // Each of the failures also has to mention the BROWSER variable, not only its own reason.
        EXPECT_TRUE(text.contains(QStringLiteral("BROWSER"))) << text.toStdString();
    }
}

} // namespace
} // namespace shuhai::testing
