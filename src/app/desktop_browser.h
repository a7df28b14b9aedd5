// The desktop's default web browser, where the book actions and the search page open
// an address while no BROWSER program is named. Tests put a recorder in its place.
#pragma once

#include "actions/browser.h"

namespace shuhai::gui {

// The browser OpenInBrowserWindow falls back on: the desktop's own (xdg-open,
// whose failure is reported) unless a replacement is set.
DesktopBrowser& WindowDesktopBrowser();

// Replaces it; nullptr restores the desktop's own. Returns the previous replacement.
DesktopBrowser* SetWindowDesktopBrowser(DesktopBrowser* replacement);

} // namespace shuhai::gui
