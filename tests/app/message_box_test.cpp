// The real message box: modal, one OK button, the application title as caption; and a
// click that raises one keeps the list working.
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "form_fixture.h"

namespace shuhai::testing {
namespace {

struct SeenBox {
    QString title;
    QString text;
    int buttons = 0;
    QString okText;
    bool modal = false;
};

// Answers the next real message box with OK and says what it looked like.
void AnswerNextBox(SeenBox& seen)
{
    // Showing the box blocks its caller in a nested event loop, so this helper must be called
    // first: the timer then ticks inside that loop. It is on the heap because it outlives this
    // function, and seen must live until the box is answered.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick that comes before the box is up changes nothing, and the timer tries again 10 ms
        // later.
        if (!box || !box->isVisible())
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.modal = box->isModal();
        seen.okText = box->button(QMessageBox::Ok)->text();
        // The click closes the box, so everything is read from it before.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        timer->deleteLater();
        // deleteLater acts only once an event loop gets to it; stopping now keeps a further tick
        // from answering the next box and writing to a SeenBox that may be gone.
        timer->stop();
    });
    timer->start();
}

TEST(MessageBoxTest, IsModalWithOneOkButtonAndTheApplicationTitle)
{
    // Five characters and 37 spaces, 42 in all; the padding is part of the title.
    EXPECT_EQ(gui::ApplicationTitle(), QStringLiteral("书海观潮台") + QString(37, QLatin1Char(' ')));
    SeenBox seen;
    AnswerNextBox(seen);
    gui::MessageBox().Show(nullptr, QStringLiteral("请先选择一本书"));
    EXPECT_EQ(seen.title, gui::ApplicationTitle());
    EXPECT_EQ(seen.text, "请先选择一本书");
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.okText, QStringLiteral("确定"));
    EXPECT_TRUE(seen.modal);
}

TEST(MessageBoxTest, QtsOwnDialogsSpeakChineseWhateverTheLocale)
{
    // The words of Qt's buttons and file dialog, as its own dialogs show them.
    const std::pair<const char*, const char*> words[] = {
        { "QPlatformTheme", "Cancel" },
        { "QPlatformTheme", "Open" },
        { "QPlatformTheme", "&Yes" },
        { "QFileDialog", "Look in:" },
        { "QFileDialog", "File &name:" },
    };
    for (const auto& [context, english] : words) {
        // translate gives the English source back when no translation is found, which the first
        // check catches; the second wants at least one Chinese character.
        const QString shown = QCoreApplication::translate(context, english);
        EXPECT_NE(shown, QString::fromLatin1(english)) << context << " " << english;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << shown.toStdString();
    }
    QFileDialog dialog;
    // Only Qt's own dialog has child widgets such as lookInLabel to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
}

class RealMessageTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        realMessageBoxes = true;
    }
};

TEST_F(RealMessageTest, ListKeepsWorkingAfterAMessageShownByItsClick)
{
    MakeForm();
    SeenBox first;
    AnswerNextBox(first);
    SelectList(6, 0);
    EXPECT_EQ(first.text, kNoData);
    EXPECT_EQ(first.title, gui::ApplicationTitle());

    SeenBox second;
    // The first timer stopped after its one box, so the second click needs its own.
    AnswerNextBox(second);
    ClickRow(List("Left_xs520"), 1);
    EXPECT_EQ(second.text, kNoData);
    EXPECT_EQ(List("Left_xs520")->SelectedRow(), 1);
    EXPECT_EQ(form->CurrentListName, G("月点击榜"));
}

} // namespace
} // namespace shuhai::testing
