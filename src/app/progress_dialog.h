// The progress dialog of work that runs while the window waits: "取消", no automatic
// close or reset, and the user's input outside the dialog held off from the moment it
// is made, shown or not. It is not modal: a modal dialog makes the platform drop the
// window manager's close request for the window below, and that request must reach
// the window to cancel the work.
#pragma once

#include <QProgressDialog>

namespace shuhai::gui {

// Swallows the user's input to every widget outside `dialog` while it lives.
class InputOutside final : public QObject {
public:
    explicit InputOutside(QWidget* dialog);
    ~InputOutside() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialog_;
};

class WorkProgressDialog final : public QProgressDialog {
public:
    // `maximum` 0: a busy indicator instead of a bar. It shows itself after `showAfterMs`,
    // so quick work passes without it.
    WorkProgressDialog(const QString& label, int maximum, int showAfterMs, QWidget* parent);

private:
    InputOutside holdOff_ { this };
};

} // namespace shuhai::gui
