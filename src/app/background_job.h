// Work of the window on a worker thread: the window's thread never waits for it, and
// the work's end, with what it threw, comes back to the window's thread as a signal.
#pragma once

#include <exception>
#include <functional>
#include <thread>

#include <QObject>

#include "scan/fetch.h"

namespace shuhai::gui {

class BackgroundJob final : public QObject {
    Q_OBJECT

public:
    using Work = std::function<void(CancelFlag& cancel)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    // Work still under way is told to stop and waited for; its end is not signalled.
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `work` on a worker thread; false, and nothing done, while work runs.
    bool Start(Work work);
    // From the start until Ended has been emitted.
    bool running() const { return worker_.joinable(); }

    // Asks the work under way to stop; Ended follows once it has returned.
    void Cancel() { cancel_.store(true); }
    bool cancelled() const { return cancel_.load(); }

    // From the work: runs `step` on the window's thread, in the order posted and before
    // Ended; dropped when this job is gone first.
    void Post(std::function<void()> step);

signals:
    // The work has returned; `error` is what it threw, null when it threw nothing.
    void Ended(std::exception_ptr error);

private:
    void Finish(std::exception_ptr error);

    CancelFlag cancel_ { false };
    std::thread worker_;
};

} // namespace shuhai::gui
