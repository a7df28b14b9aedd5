// The page control's tab bar: tight tabs, so that all fourteen fit the window's start
// size at the desktop's usual font, and the width a larger font needs.
#pragma once

class QTabWidget;

namespace shuhai::gui {

// Gives the tabs a padding that grows with the font instead of the style's fixed one,
// and keeps every caption whole (scroll buttons show when the tabs do not fit).
void UseTightTabs(QTabWidget* pages);

// The width the page control needs to show every tab at once.
int WidthForAllTabs(const QTabWidget* pages);

} // namespace shuhai::gui
