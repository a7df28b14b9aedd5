// Opening an address in a new external browser window.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace shuhai {

// The browser could not be started; what() is the text the window shows.
class BrowserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's default browser, used where no BROWSER program is named. The window
// provides it; the core has no desktop of its own.
class DesktopBrowser {
public:
    virtual ~DesktopBrowser() = default;
    // Hands the URL over; throws BrowserError when that fails.
    virtual void OpenUrl(const std::string& url) = 0;
};

// The address as a browser sends it: bytes 0x21 to 0x7E as they are ("%" and "&"
// included), every other byte, the GBK bytes of Chinese text among them, as "%XX"
// with upper-case hex.
std::string BrowserUrl(std::string_view address);

// Opens the address in a new browser window and returns without waiting: with the
// program named by the BROWSER environment variable when it is set and not empty
// (the URL its one argument, no shell), else with `desktop`. Throws BrowserError when
// the browser cannot be started, or when BROWSER is unset and `desktop` is null.
void OpenInBrowserWindow(std::string_view address, DesktopBrowser* desktop);

} // namespace shuhai
