// Holds off the user's input outside one dialog. A modal dialog would do that too, but
// it makes the platform drop the window manager's close request for the window below.
#pragma once

#include <QObject>

class QWidget;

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

} // namespace shuhai::gui
