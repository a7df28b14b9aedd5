// The desktop's default web browser through QDesktopServices.
#include "app/desktop_browser.h"

#include <utility>

#include <QDesktopServices>
#include <QUrl>

namespace shuhai::gui {
namespace {

class QtDesktopBrowser final : public DesktopBrowser {
public:
    void OpenUrl(const std::string& url) override
    {
        // The URL is plain ASCII already: every other byte is percent-encoded.
        if (!QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url))))
            throw BrowserError("The desktop's web browser could not be started for " + url);
    }
};

DesktopBrowser*& Replacement()
{
    static DesktopBrowser* replacement = nullptr;
    return replacement;
}

} // namespace

DesktopBrowser& WindowDesktopBrowser()
{
    static QtDesktopBrowser desktop;
    if (DesktopBrowser* replacement = Replacement())
        return *replacement;
    return desktop;
}

DesktopBrowser* SetWindowDesktopBrowser(DesktopBrowser* replacement)
{
    return std::exchange(Replacement(), replacement);
}

} // namespace shuhai::gui
