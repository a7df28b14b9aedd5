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
#include "app/desktop_browser.h"
#include "app/message_box.h"
#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai::gui {
namespace {

// The Tag of the menu item that puts the title on the clipboard; the other item of
// N4Click (Tag 0) searches the shop.
constexpr int kClipboardTag = 2;

// The title of the book in Memo2, or empty; an empty memo is told to the user.
std::string SelectedTitle(TForm1& form)
{
    const std::optional<std::string> title = TitleFromMemoText(form.Memo2Text());
    if (!title) {
        MessageBox::Show(&form, QStringLiteral("请先选择一本书"));
        return {};
    }
    return *title;
}

// Puts Memo1's earlier text back however the reading of the location ends.
class Memo1Restorer {
public:
    explicit Memo1Restorer(MemoBox* memo)
        : memo_(memo)
        , earlier_(memo->toPlainText())
    {
    }
    ~Memo1Restorer() { memo_->setPlainText(earlier_); }
    Memo1Restorer(const Memo1Restorer&) = delete;
    Memo1Restorer& operator=(const Memo1Restorer&) = delete;

private:
    MemoBox* memo_;
    QString earlier_;
};

// Asks for the reader with the file dialog and keeps its path in "path.txt"; empty
// when the user cancels.
std::string ChooseReader(TForm1& form, const std::string& file)
{
    if (!form.OpenDialog1->Execute(&form))
        return {};
    const std::string location = QFile::encodeName(form.OpenDialog1->FileName()).toStdString();
    form.Memo1->setPlainText(form.OpenDialog1->FileName());
    WriteFileAtomic(file, location);
    return location;
}

// The reader's path from "path.txt", asked for once when the file is missing; empty
// when the file is empty or the user cancels the dialog.
std::string ReaderLocation(TForm1& form)
{
    const Memo1Restorer restorer(form.Memo1);
    const std::string file = ReaderLocationFile(form.DataRoot);
    if (FileExists(file)) {
        const std::string location = ReaderLocationFromFile(ReadWholeFile(file));
        form.Memo1->setPlainText(QString::fromStdString(location));
        return location;
    }
    MessageBox::Show(&form, QStringLiteral("墨舟书房的位置未保存！请指明！"));
    return ChooseReader(form, file);
}

// Says why the reader did not start and offers to choose it again; the new location,
// or empty when the user declines or cancels.
std::string ReaderAgain(TForm1& form, const std::string& location, const SpawnError& error)
{
    const QString text = QStringLiteral("墨舟书房没有启动。\n%1\n位置：%2\n\n要重新指明墨舟书房的位置吗？")
                             .arg(QString::fromUtf8(error.what()), QString::fromStdString(location));
    if (!MessageBox::Ask(&form, text))
        return {};
    const Memo1Restorer restorer(form.Memo1);
    return ChooseReader(form, ReaderLocationFile(form.DataRoot));
}

} // namespace

void TForm1::InitSearchEngines()
{
    SearchEngines = shuhai::InitSearchEngines(hosts_);
}

void TForm1::N2Click(QObject*)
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

void TForm1::N4Click(QObject* sender)
{
    const std::string title = SelectedTitle(*this);
    if (title.empty())
        return;
    const auto* item = qobject_cast<const QAction*>(sender);
    if (item != nullptr && item->data().toInt() == kClipboardTag) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(GbkToUtf8(title)));
        MessageBox::Show(this, QStringLiteral("ok!"));
    } else {
        OpenInBrowserWindow(ShopSearchAddress(Hosts(), title), &WindowDesktopBrowser());
    }
}

void TForm1::N6Click(QObject*)
{
    Memo2->selectAll();
    Memo2->copy();
}

void TForm1::Memo2DblClick(QObject*)
{
    Memo2->selectAll();
}

void TForm1::Button1Click(QObject*)
{
    const SearchMode mode = RadioButton1->isChecked() ? SearchMode::Title : SearchMode::Author;
    const std::string keyword = Utf8ToGbk(Edit1->text().toStdString());
    const QCheckBox* const boxes[kSearchEngineCount]
        = { CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6 };
    // A browser that cannot be started ends the press: the rows after it are not opened.
    for (int row = 0; row < kSearchEngineCount; ++row)
        if (boxes[row]->isChecked())
            OpenInBrowserWindow(BuildSearchUrl(SearchEngines, row, mode, keyword), &WindowDesktopBrowser());
}

void TForm1::Button2Click(QObject*)
{
    OpenInBrowserWindow(PromotedBookAddress(Hosts()), &WindowDesktopBrowser());
}

void TForm1::Button3Click(QObject*)
{
    OpenInBrowserWindow(ForumHomeAddress(Hosts()), &WindowDesktopBrowser());
}

} // namespace shuhai::gui
