// Selecting ranking lists and book entries: the stored lists, the site folders, the
// detail memo, and which actions count as the user's.
#include <unistd.h>

#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "form_fixture.h"

namespace shuhai::testing {
namespace {

using WorkflowTest = FormTest;

constexpr int kXs8 = 4; // 言情小说吧, stored under 小说吧
constexpr int kXs520 = 6; // 小说520
constexpr int kWx79 = 10; // 79文学网

TEST_F(WorkflowTest, ListWithoutStoredCopyCreatesTheSiteFolderAndSaysSo)
{
    MakeForm();
    // 总点击榜 is the first list of 言情小说吧, whose folder is 小说吧.
    SelectList(kXs8, 0);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
    EXPECT_TRUE(FolderExists(DataRoot() + "小说吧"));
    EXPECT_FALSE(FolderExists(DataRoot() + "言情小说吧"));
    EXPECT_FALSE(FileExists(DataRoot() + "小说吧/总点击榜.txt"));
    EXPECT_EQ(form->BookList(kXs8)->model()->rowCount(), 0);
    EXPECT_EQ(form->CurrentSiteFolder, G("小说吧"));
    EXPECT_EQ(form->CurrentListName, G("总点击榜"));
}

TEST_F(WorkflowTest, ListWithStoredCopyShowsItsLinesInFileOrder)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说吧"));
    // CR LF, a lone LF, an empty line and a lone CR; the NUL ends the text.
    const std::string stored = G("『甲』") + "\r\n" + G("『乙』") + "\n\r\n" + G("『丙』") + "\r" + G("『丁』") + "\r\n"
        + std::string(1, '\0') + G("『戊』") + "\r\n";
    WriteFileAtomic(DataRoot() + "小说吧/周点击榜.txt", stored);
    SelectList(kXs8, 2); // 周点击榜
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(EntriesOf(List("Right_xs8")), (BookList { G("『甲』"), G("『乙』"), "", G("『丙』"), G("『丁』") }));
    EXPECT_EQ(List("Right_xs8")->model()->index(1, 0).data().toString(), QStringLiteral("『乙』"));
    EXPECT_EQ(form->CurrentListName, G("周点击榜"));
    // The file is read, never written.
    EXPECT_EQ(ReadWholeFile(DataRoot() + "小说吧/周点击榜.txt"), stored);
}

TEST_F(WorkflowTest, SelectingAnotherListEmptiesTheBookListFirst)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 0), G("『旧』") + "\r\n");
    SelectList(kXs520, 0);
    ASSERT_EQ(EntriesOf(List("Right_xs520")).size(), 1u);
    SelectList(kXs520, 1);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kNoData });
    EXPECT_TRUE(EntriesOf(List("Right_xs520")).empty());
}

TEST_F(WorkflowTest, EntryBytesStayExactEvenWhenNotValidGbk)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "79文学网"));
    // A title cut in the middle of a character: its lead byte 0xD6 stands alone.
    const std::string entry = G("【都市】『半") + "\xD6" + G("』   作者:【某】 ");
    WriteFileAtomic(StoredPath(kWx79, 3), entry + "\r\n" + G("『二』") + "\r\n");
    SelectList(kWx79, 3);
    ASSERT_EQ(EntriesOf(List("Right_79wx")).size(), 2u);
    EXPECT_EQ(EntriesOf(List("Right_79wx"))[0], entry);
    ClickRow(List("Right_79wx"), 0);
    EXPECT_EQ(form->DetailMemoText(), entry);
}

TEST_F(WorkflowTest, CharactersOutsideGbkAreShownAndComeBackWhole)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    const std::string entry = G("『𠀀🚀』   作者:【한ḿ】");
    WriteFileAtomic(StoredPath(kXs520, 0), entry + "\r\n");
    SelectList(kXs520, 0);
    EXPECT_EQ(List("Right_xs520")->model()->index(0, 0).data().toString(), QStringLiteral("『𠀀🚀』   作者:【한ḿ】"));
    ClickRow(List("Right_xs520"), 0);
    EXPECT_EQ(form->detailMemo->toPlainText(), QStringLiteral("『𠀀🚀』   作者:【한ḿ】"));
    EXPECT_EQ(form->DetailMemoText(), entry); // the memo's text turns back into the very bytes
}

TEST_F(WorkflowTest, BookEntryGoesWholeIntoTheMemoAndStaysThere)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    const std::string first = G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】");
    const std::string second = G("【仙侠】『凡人修仙传』   作者:【忘语】 ");
    WriteFileAtomic(StoredPath(kXs520, 0), first + "\r\n" + second + "\r\n");
    SelectList(kXs520, 0);
    EXPECT_TRUE(form->detailMemo->toPlainText().isEmpty()); // selecting a list leaves the memo alone

    ClickRow(List("Right_xs520"), 0);
    EXPECT_EQ(form->detailMemo->toPlainText(),
        QStringLiteral("【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】"));
    EXPECT_EQ(form->DetailMemoText(), first);

    // The keyboard is the user's too.
    QTest::keyClick(List("Right_xs520"), Qt::Key_Down);
    EXPECT_EQ(form->DetailMemoText(), second);

    // Emptying and refilling the lists leaves the memo as it is.
    SelectList(kXs520, 5);
    SelectList(kXs520, 0);
    ShowPage(kXs8);
    ClickRow(List("Left_xs8"), 1);
    EXPECT_EQ(form->DetailMemoText(), second);
    EXPECT_EQ(List("Right_xs520")->SelectedRow(), -1);

    // Text typed into the memo is what the memo holds from then on.
    form->detailMemo->setPlainText(QStringLiteral("『自己的』"));
    EXPECT_EQ(form->DetailMemoText(), G("『自己的』"));
}

TEST_F(WorkflowTest, ChangesMadeByTheProgramRaiseNoClick)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 0), G("『甲』") + "\r\n" + G("『乙』") + "\r\n");
    ShowPage(kXs520);
    List("Left_xs520")->setCurrentIndex(List("Left_xs520")->model()->index(3, 0));
    EXPECT_EQ(List("Left_xs520")->SelectedRow(), 3);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form->CurrentListName.empty());
    EXPECT_FALSE(FolderExists(DataRoot() + "79文学网"));

    SelectList(kXs520, 0);
    List("Right_xs520")
        ->selectionModel()
        ->select(List("Right_xs520")->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(form->detailMemo->toPlainText().isEmpty());
}

TEST_F(WorkflowTest, UserCannotEmptyTheSelectionOfAList)
{
    MakeForm();
    SelectList(kXs520, 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    const QModelIndex index = List("Left_xs520")->model()->index(2, 0);
    QTest::mouseClick(List("Left_xs520")->viewport(), Qt::LeftButton, Qt::ControlModifier,
        List("Left_xs520")->visualRect(index).center());
    EXPECT_EQ(List("Left_xs520")->SelectedRow(), 2);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(WorkflowTest, EachPageKeepsItsSelectionAndEntries)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 1), G("『甲』") + "\r\n");
    SelectList(kXs520, 1);
    SelectList(kWx79, 4);
    ShowPage(kXs520);
    EXPECT_EQ(List("Left_xs520")->SelectedRow(), 1);
    EXPECT_EQ(EntriesOf(List("Right_xs520")), BookList { G("『甲』") });
    EXPECT_EQ(List("Left_79wx")->SelectedRow(), 4);
    EXPECT_EQ(form->CurrentSiteFolder, G("79文学网"));
    EXPECT_EQ(form->CurrentListName, G("月推荐榜"));
}

TEST_F(WorkflowTest, UnreadableStoredListIsReportedAndTheListStaysEmpty)
{
    MakeForm();
    ASSERT_TRUE(MakeFolders(DataRoot() + "小说520"));
    WriteFileAtomic(StoredPath(kXs520, 0), G("『甲』") + "\r\n");
    SelectList(kXs520, 0);
    ASSERT_EQ(EntriesOf(List("Right_xs520")).size(), 1u);
    // A file that opens but fails to read (even for root): reading a process's memory
    // from address 0.
    ASSERT_EQ(::symlink("/proc/self/mem", StoredPath(kXs520, 1).c_str()), 0);
    SelectList(kXs520, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("读写文件失败：\nCannot read")))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(EntriesOf(List("Right_xs520")).empty());
    // The window goes on working.
    SelectList(kXs520, 0);
    EXPECT_EQ(EntriesOf(List("Right_xs520")), BookList { G("『甲』") });
}

TEST_F(WorkflowTest, RefreshButtonOnTheForumAndSearchPages)
{
    MakeForm();
    ShowPage(0);
    QTest::mouseClick(form->refreshButton, Qt::LeftButton);
    ASSERT_EQ(browser->navigations.size(), 2u);
    EXPECT_EQ(browser->navigations[1], "http://forum.example.test:8080/forum-3-1.html");

    ShowPage(form->SearchPage());
    QTest::mouseClick(form->refreshButton, Qt::LeftButton);
    EXPECT_EQ(browser->navigations.size(), 2u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form->CurrentSiteFolder.empty());
}

} // namespace
} // namespace shuhai::testing
