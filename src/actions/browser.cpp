// The browser launcher: the URL form of an address, then BROWSER or the desktop.
#include "actions/browser.h"

#include <cstdlib>

#include "actions/process.h"

namespace shuhai {

std::string BrowserUrl(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    url.reserve(address.size());
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte <= 0x7E) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

void OpenInBrowserWindow(std::string_view address, DesktopBrowser* desktop)
{
    const std::string url = BrowserUrl(address);
    const char* browser = std::getenv("BROWSER");
    if (browser != nullptr && browser[0] != '\0') {
        try {
            StartDetached(browser, { url });
        } catch (const SpawnError& e) {
            throw BrowserError(std::string("The web browser could not be started (BROWSER): ") + e.what());
        }
        return;
    }
    if (desktop == nullptr)
        throw BrowserError("No web browser: set BROWSER to the browser program");
    desktop->OpenUrl(url);
}

} // namespace shuhai
