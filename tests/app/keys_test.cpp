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
    form->Memo2->setFocus();
    ASSERT_TRUE(form->Memo2->hasFocus());
    QTest::keyClick(form->Memo2, Qt::Key_Tab);
    EXPECT_FALSE(form->Memo2->hasFocus());
    EXPECT_TRUE(form->Memo2->toPlainText().isEmpty());
    // Shift+Tab comes back, as before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(form->Memo2->hasFocus());
}

} // namespace
} // namespace shuhai::testing
