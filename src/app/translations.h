// The window speaks Chinese whatever the locale: Qt's own Simplified Chinese
// translations for its dialogs and buttons.
#pragma once

namespace shuhai::gui {

// Installs Qt's zh_CN translations (qtbase, qtwebengine) into the running application
// and makes Simplified Chinese the default locale. A missing translation file leaves
// that part in English; the program runs on.
void UseChineseTranslations();

} // namespace shuhai::gui
