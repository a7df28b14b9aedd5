// The desktop's default web browser, where the book actions and the search page open
// an address while no BROWSER program is named.
#pragma once

#include <QObject>

#include "actions/browser.h"
#include "app/message_box.h"

namespace shuhai::gui {

// Opens addresses with xdg-open. A failure it reports at once is thrown; one that comes
// later, after the window has gone on, is told with `messages`. An xdg-open still
// running when the browser goes is ended with it, so no late answer finds it gone.
class XdgDesktopBrowser final : public DesktopBrowser {
public:
    explicit XdgDesktopBrowser(MessageBox messages);
    void OpenUrl(const std::string& url) override;

private:
    MessageBox messages_;
    QObject openers_;
};

} // namespace shuhai::gui
