// Start-up and shut-down of the program: options, the application object, the window
// and the event loop.
#pragma once

#include <functional>

namespace shuhai::gui {

class TForm1;

// For tools that drive the real start-up (screenshots, timings): called once the
// window's first frame is on the screen.
struct StartupHooks {
    std::function<void(TForm1& form)> onFirstFrame;
};

// The whole run of `shuhai`; returns the exit status.
int RunApplication(int argc, char** argv, const StartupHooks& hooks = {});

} // namespace shuhai::gui
