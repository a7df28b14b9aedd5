// Opening an address in a new external browser window.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// One browser command of BROWSER: a program and its arguments, run without a shell.
struct BrowserCommand {
    std::string program;
    std::vector<std::string> args;
    bool operator==(const BrowserCommand&) const = default;
};

// One command line in the form of a BROWSER item: split into words at blanks, where
// quotes ('...' or "...") keep blanks inside a word; in every word "%s" becomes `value`
// and "%%" a "%"; a line without "%s" gets `value` as its last argument. None for a line
// without words.
std::optional<BrowserCommand> CommandLine(std::string_view line, std::string_view value);

// The commands a BROWSER value names, in the order they are tried: the value is a
// ":"-separated list (empty items skipped), each item split into words at blanks, where
// quotes ('...' or "...") keep blanks inside a word. In every word "%s" becomes the URL
// and "%%" a "%"; an item without "%s" gets the URL as its last argument.
std::vector<BrowserCommand> BrowserCommands(std::string_view browser, std::string_view url);

// Opens the address in a new browser window and returns without waiting: with the
// commands of the BROWSER environment variable when it is set and not empty, tried in
// order until one starts, else with `desktop`. Throws BrowserError when no browser can
// be started, or when BROWSER is unset and `desktop` is null; its text (in the window's
// language) names what was tried and why it failed.
void OpenInBrowserWindow(std::string_view address, DesktopBrowser* desktop);

} // namespace shuhai
