// Start-up and shut-down of the program: options, the application object, the window
// and the event loop.
#pragma once

#include <array>
#include <functional>

#include <QIcon>

namespace shuhai::gui {

class TForm1;

// For tools that drive the real start-up (screenshots, timings): called once the
// window's first frame is on the screen.
struct StartupHooks {
    std::function<void(TForm1& form)> onFirstFrame;
};

// The sizes of the program's icon, one picture each in its resources.
inline constexpr std::array<int, 6> kProgramIconSizes { 16, 32, 48, 64, 128, 256 };

// The icon of the program's windows, every size of it.
QIcon ProgramIcon();

// The whole run of `shuhai`; returns the exit status.
int RunApplication(int argc, char** argv, const StartupHooks& hooks = {});

} // namespace shuhai::gui
