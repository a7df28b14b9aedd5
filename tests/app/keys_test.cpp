// The keyboard: focus moves, and the keys that stand for a button or a menu item.
#include <QLineEdit>
#include <QPushButton>

#include "form_fixture.h"

namespace shuhai::testing {
namespace {

using KeysTest = FormTest;

TEST_F(KeysTest, TabLeavesTheDetailMemoAndTypesNothing)
{
    MakeForm();
    form->activateWindow();
    form->detailMemo->setFocus();
    ASSERT_TRUE(form->detailMemo->hasFocus());
    QTest::keyClick(form->detailMemo, Qt::Key_Tab);
    EXPECT_FALSE(form->detailMemo->hasFocus());
    EXPECT_TRUE(form->detailMemo->toPlainText().isEmpty());
    // Shift+Tab comes back, as before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(form->detailMemo->hasFocus());
}

TEST_F(KeysTest, F5IsTheRefreshButtonOfTheShownPage)
{
    MakeForm();
    form->activateWindow();
    // The forum page loads anew.
    ShowPage(gui::kForumPage);
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(browser->navigations.size(), 2u);
    // A site page without a chosen list says so, from whichever control has the focus.
    ShowPage(6);
    form->LeftList(6)->setFocus();
    QTest::keyClick(form->LeftList(6), Qt::Key_F5);
    EXPECT_EQ(messages.Texts(), std::vector<QString> { kChooseList });
    EXPECT_EQ(browser->navigations.size(), 2u);
}

} // namespace
} // namespace shuhai::testing
