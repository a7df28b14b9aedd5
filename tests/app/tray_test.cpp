// The tray icon the window closes to when "关闭时最小化到托盘" is set: a click on it brings
// the window back, its menu shows the window or quits. The offscreen platform has no
// tray, so the tests say the desktop has one.
#include <QMenu>
#include <QSystemTrayIcon>

#include "form_fixture.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

class TrayTest : public FormTest {
protected:
    // The window on a data folder whose window.ini asks to close to the tray.
    void MakeFormClosingToTray(bool desktopHasTray)
    {
        WriteFileAtomic(DataRoot() + "window.ini", "[window]\ncloseToTray=true\n");
        hasTray = [desktopHasTray] { return desktopHasTray; };
        MakeForm();
    }
    QSystemTrayIcon* Tray() const { return form->findChild<QSystemTrayIcon*>(); }
    QAction* MenuItem(const QString& text) const
    {
        for (QAction* action : Tray()->contextMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(TrayTest, ClosingHidesTheWindowAndAClickOnTheIconBringsItBack)
{
    MakeFormClosingToTray(true);
    ASSERT_NE(Tray(), nullptr);
    EXPECT_EQ(Tray()->toolTip(), QStringLiteral("书海观潮台"));
    form->close();
    EXPECT_FALSE(form->isVisible()) << "the window should wait in the tray";

    // Only a click brings it back; the right button opens the menu instead.
    emit Tray()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(form->isVisible());
    emit Tray()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(WaitUntil([this] { return form->isVisible(); })) << "the click did not bring the window back";

    form->close();
    ASSERT_NE(MenuItem(QStringLiteral("显示窗口")), nullptr);
    MenuItem(QStringLiteral("显示窗口"))->trigger();
    ASSERT_TRUE(WaitUntil([this] { return form->isVisible(); }));

    // 退出 closes the window for real: no tray to wait in, and the window state saved.
    ASSERT_NE(MenuItem(QStringLiteral("退出")), nullptr);
    MenuItem(QStringLiteral("退出"))->trigger();
    EXPECT_FALSE(form->isVisible());
    const std::string saved = ReadWholeFile(DataRoot() + "window.ini");
    EXPECT_NE(saved.find("geometry="), std::string::npos) << saved;
    EXPECT_NE(saved.find("closeToTray=true"), std::string::npos) << saved;
}

TEST_F(TrayTest, WithoutATrayClosingClosesTheWindow)
{
    MakeFormClosingToTray(false);
    EXPECT_EQ(Tray(), nullptr);
    EXPECT_TRUE(form->close()) << "a window hidden without a tray could not be brought back";
}

} // namespace
} // namespace shuhai::testing
