// The book actions of the popup menus and the search page's buttons.
#include "app/unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>

#include "actions/book_actions.h"
#include "actions/browser.h"
#include "actions/process.h"
#include "actions/search.h"
#include "app/message_box.h"
#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai::gui {
namespace {

// The Tag of the menu item that puts the title on the clipboard; the other item of
// CopyTitleOrSearchShop (Tag 0) searches the shop.
constexpr int kClipboardTag = 2;

// The title of the book in detailMemo, or empty; an empty memo is told to the user.
std::string SelectedTitle(TForm1& form)
{
    const std::optional<std::string> title = TitleFromMemoText(form.DetailMemoText());
    if (!title) {
        form.Messages().Show(&form, QStringLiteral("请先选择一本书"));
        return {};
    }
    return *title;
}

// Puts scratchMemo's earlier text back however the reading of the location ends.
class ScratchMemoRestorer {
public:
    explicit ScratchMemoRestorer(MemoBox* memo)
        : memo_(memo)
        , earlier_(memo->toPlainText())
    {
    }
    ~ScratchMemoRestorer() { memo_->setPlainText(earlier_); }
    ScratchMemoRestorer(const ScratchMemoRestorer&) = delete;
    ScratchMemoRestorer& operator=(const ScratchMemoRestorer&) = delete;

private:
    MemoBox* memo_;
    QString earlier_;
};

// Asks for the reader with the file dialog and keeps its path in "path.txt"; empty
// when the user cancels.
std::string ChooseReader(TForm1& form, const std::string& file)
{
    if (!form.readerDialog->Execute(&form))
        return {};
    const std::string location = QFile::encodeName(form.readerDialog->FileName()).toStdString();
    form.scratchMemo->setPlainText(form.readerDialog->FileName());
    WriteFileAtomic(file, location);
    return location;
}

// The reader's path from "path.txt", asked for once when the file is missing; empty
// when the file is empty or the user cancels the dialog.
std::string ReaderLocation(TForm1& form)
{
    const ScratchMemoRestorer restorer(form.scratchMemo);
    const std::string file = ReaderLocationFile(form.DataRoot);
    if (FileExists(file)) {
        const std::string location = ReaderLocationFromFile(ReadWholeFile(file));
        form.scratchMemo->setPlainText(QString::fromStdString(location));
        return location;
    }
    form.Messages().Show(&form, QStringLiteral("墨舟书房的位置未保存！请指明！"));
    return ChooseReader(form, file);
}

// Says why the reader did not start and offers to choose it again; the new location,
// or empty when the user declines or cancels.
std::string ReaderAgain(TForm1& form, const std::string& location, const SpawnError& error)
{
    const QString text = QStringLiteral("墨舟书房没有启动。\n%1\n位置：%2\n\n要重新指明墨舟书房的位置吗？")
                             .arg(QString::fromStdString(error.chinese()), QString::fromStdString(location));
    if (!form.Messages().Ask(&form, text))
        return {};
    const ScratchMemoRestorer restorer(form.scratchMemo);
    return ChooseReader(form, ReaderLocationFile(form.DataRoot));
}

} // namespace

void TForm1::InitSearchEngines()
{
    SearchEngines = shuhai::InitSearchEngines(hosts_);
}

void TForm1::SendToReader()
{
    const std::string title = SelectedTitle(*this);
    if (title.empty())
        return;
    std::string location = ReaderLocation(*this);
    while (!location.empty()) {
        try {
            StartReader(location, title);
            return;
        } catch (const SpawnError& e) {
            location = ReaderAgain(*this, location, e);
        }
    }
}

void TForm1::CopyTitleOrSearchShop(QObject* sender)
{
    const std::string title = SelectedTitle(*this);
    if (title.empty())
        return;
    const auto* item = qobject_cast<const QAction*>(sender);
    if (item != nullptr && item->data().toInt() == kClipboardTag) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(GbkToUtf8(title)));
        Messages().Show(this, QStringLiteral("ok!"));
    } else {
        OpenInBrowserWindow(ShopSearchAddress(Hosts(), title), &Desktop());
    }
}

void TForm1::CopyMemoText()
{
    detailMemo->selectAll();
    detailMemo->copy();
}

void TForm1::SelectMemoText()
{
    detailMemo->selectAll();
}

void TForm1::SearchTickedEngines()
{
    const SearchMode mode = byTitle->isChecked() ? SearchMode::Title : SearchMode::Author;
    const std::string keyword = Utf8ToGbk(searchKeyword->text().toStdString());
    // A browser that cannot be started ends the press: the rows after it are not opened.
    for (int row = 0; row < kSearchEngineCount; ++row)
        if (engineBoxes[static_cast<size_t>(row)]->isChecked())
            OpenInBrowserWindow(BuildSearchUrl(SearchEngines, row, mode, keyword), &Desktop());
}

void TForm1::OpenPromotedBook()
{
    OpenInBrowserWindow(PromotedBookAddress(Hosts()), &Desktop());
}

void TForm1::OpenBugReportPage()
{
    OpenInBrowserWindow(ForumHomeAddress(Hosts()), &Desktop());
}

} // namespace shuhai::gui
