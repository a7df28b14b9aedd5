// Where the reader was when the window closed: the page, the last ranking list, the
// window's geometry and the splitters' widths, kept in a small settings file in the
// data folder and read back at the next start.
#pragma once

#include "app/auto_refresh.h"

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace shuhai::gui {

struct WindowState {
    std::optional<int> page; // the page shown
    std::optional<int> listPage; // the page of the last ranking list ...
    std::optional<int> listRow; // ... and its row in the page's left list
    QByteArray geometry; // QWidget::saveGeometry; empty: none
    std::map<QString, int> leftWidths; // splitter object name -> width of its left list
    AutoRefreshSettings autoRefresh; // "定时更新", off unless set
};

// The settings file in the data folder (DataRoot, with its trailing "/").
QString WindowStateFile(const std::string& dataRoot);

// What the file holds. A missing file, or a value that is missing or not a number,
// gives no value for it; the caller checks the ranges against the window.
WindowState ReadWindowState(const QString& file);

// Replaces the file's content by `state`; a failure to write is not reported (the
// next start is then the usual one).
void WriteWindowState(const QString& file, const WindowState& state);

} // namespace shuhai::gui
