// One piece of work on a worker thread while the window's thread keeps the window
// painted: user input waits at first, and a progress dialog offering "取消" appears
// when the work takes longer than a moment; input to the rest of the window waits for
// the end of the work.
#pragma once

#include <functional>

#include <QString>

#include "scan/fetch.h"

class QEventLoop;
class QWidget;

namespace shuhai::gui {

class BackgroundRun {
public:
    BackgroundRun(QWidget* parent, QString label, int dialogDelayMs);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Runs `work` on a worker thread and returns when it has returned; rethrows what
    // it threw. Until `dialogDelayMs` has passed, user input is held back (it is
    // handled after the run); then input outside the progress dialog is dropped.
    void Run(const std::function<void(const CancelFlag& cancel)>& work);

    // Asks the work to stop; Run still waits for it to return. Window thread only.
    void Cancel();
    bool cancelled() const { return cancel_.load(); }

private:
    QWidget* parent_;
    QString label_;
    int dialogDelayMs_;
    CancelFlag cancel_ { false };
    QEventLoop* loop_ = nullptr;
};

} // namespace shuhai::gui
