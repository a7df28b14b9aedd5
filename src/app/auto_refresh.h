// "定时更新": the window refreshing the followed lists, or all, every so often while it is
// open, and the tray icon it may close to.
#pragma once

#include <QObject>

class QDialog;
class QTimer;
class QWidget;

namespace shuhai::gui {

struct AutoRefreshSettings {
    int minutes = 0; // 0: off
    bool allLists = false; // else the followed lists
    bool closeToTray = false; // "关闭时最小化到托盘"
    bool operator==(const AutoRefreshSettings&) const = default;
};

// The intervals offered, in minutes; 0 is off.
inline constexpr int kAutoRefreshChoices[] = { 0, 15, 30, 60, 120, 360, 720, 1440 };

class AutoRefresh final : public QObject {
    Q_OBJECT

public:
    explicit AutoRefresh(QObject* parent);

    const AutoRefreshSettings& settings() const { return settings_; }
    // Starts, restarts or stops the timer.
    void Apply(const AutoRefreshSettings& settings);
    bool active() const;

    // The dialog that sets them, as a modal dialog; true when the user chose OK. The
    // tray option is greyed where the desktop has no tray.
    bool Ask(QWidget* parent, bool hasTray);
    // The dialog while Ask shows it (tests answer it).
    QDialog* dialog() const { return dialog_; }

signals:
    // Time for a refresh; the window skips it while another refresh runs.
    void Due();

private:
    AutoRefreshSettings settings_;
    QTimer* timer_;
    QDialog* dialog_ = nullptr;
};

} // namespace shuhai::gui
