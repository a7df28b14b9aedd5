// The window's remembered state as an INI file.
#include "app/window_state.h"

#include <algorithm>
#include <string>

#include <QSettings>

namespace shuhai::gui {
namespace {

// A missing key or text that is no number gives nullopt, so a stored 0 stays distinct from nothing
// stored.
std::optional<int> IntValue(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString WindowStateFile(const std::string& dataRoot)
{
    // The name is appended as is, so dataRoot must end with "/": "data/" gives "data/window.ini".
    return QString::fromStdString(dataRoot) + QStringLiteral("window.ini");
}

WindowState ReadWindowState(const QString& file)
{
    WindowState state;
    const QSettings settings(file, QSettings::IniFormat);
    // A file that does not exist yet is no error to QSettings: the reads below then find no keys
    // and leave the defaults.
    if (settings.status() != QSettings::NoError)
        return state;
    state.page = IntValue(settings, QStringLiteral("window/page"));
    state.listPage = IntValue(settings, QStringLiteral("list/page"));
    state.listRow = IntValue(settings, QStringLiteral("list/row"));
    state.geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    // Missing, unreadable and negative values all become 0, which WriteWindowState treats as
    // nothing to store.
    state.autoRefresh.minutes = std::max(0, IntValue(settings, QStringLiteral("refresh/minutes")).value_or(0));
    state.autoRefresh.allLists = settings.value(QStringLiteral("refresh/all")).toBool();
    state.autoRefresh.closeToTray = settings.value(QStringLiteral("window/closeToTray")).toBool();
    for (const QString& key : settings.allKeys()) {
        if (!key.startsWith(QStringLiteral("splitters/")))
            continue;
        // 10 is the length of "splitters/", so "splitters/Left" yields the name "Left"; a width
        // that is no number is skipped.
        if (const std::optional<int> width = IntValue(settings, key))
            state.leftWidths[key.mid(10)] = *width;
    }
    return state;
}

void WriteWindowState(const QString& file, const WindowState& state)
{
    QSettings settings(file, QSettings::IniFormat);
    // Without this, values left unset in `state` would survive from the earlier file, since the
    // writes below skip them.
    settings.clear();
    if (state.page)
        settings.setValue(QStringLiteral("window/page"), *state.page);
    if (!state.geometry.isEmpty())
        settings.setValue(QStringLiteral("window/geometry"), state.geometry);
    // Page and row are stored only as a pair, as a row means nothing without its page.
    if (state.listPage && state.listRow) {
        settings.setValue(QStringLiteral("list/page"), *state.listPage);
        settings.setValue(QStringLiteral("list/row"), *state.listRow);
    }
    // With 0 minutes allLists is dropped too and reads back as false.
    if (state.autoRefresh.minutes > 0) {
        settings.setValue(QStringLiteral("refresh/minutes"), state.autoRefresh.minutes);
        settings.setValue(QStringLiteral("refresh/all"), state.autoRefresh.allLists);
    }
    if (state.autoRefresh.closeToTray)
        settings.setValue(QStringLiteral("window/closeToTray"), true);
    for (const auto& [name, width] : state.leftWidths)
        settings.setValue(QStringLiteral("splitters/") + name, width);
    settings.sync();
}

} // namespace shuhai::gui
