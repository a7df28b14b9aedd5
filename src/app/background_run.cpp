// Work on a worker thread with a progress dialog that holds off the rest of the window.
#include "app/background_run.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "app/progress_dialog.h"

namespace shuhai::gui {

BackgroundRun::BackgroundRun(QWidget* parent, QString label, int dialogDelayMs)
    : parent_(parent)
    , label_(std::move(label))
    , dialogDelayMs_(dialogDelayMs)
{
}

void BackgroundRun::Run(const std::function<void(const CancelFlag& cancel)>& work)
{
    QEventLoop loop;
    loop_ = &loop;
    std::atomic<bool> done { false };
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work(cancel_);
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true);
        // Wakes the loop below; a wake-up that comes while no exec() runs is caught by
        // the `done` tests, and one still queued dies with the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // A short wait with the window painted but without handling the user's input.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(dialogDelayMs_);
    while (!done.load() && !cancelled() && delay.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!done.load() && !cancelled()) {
        // A close request from the window manager reaches the window and cancels the work.
        WorkProgressDialog dialog(label_, 0, parent_);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [this] { Cancel(); });
        QObject::connect(&dialog, &QDialog::rejected, &loop, [this] { Cancel(); });
        dialog.show();
        while (!done.load() && !cancelled())
            loop.exec();
    }

    // The work has been told to stop, or is about to end; it does so promptly.
    while (!done.load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    loop_ = nullptr;
    if (error)
        std::rethrow_exception(error);
}

void BackgroundRun::Cancel()
{
    cancel_.store(true);
    if (loop_)
        loop_->quit();
}

} // namespace shuhai::gui
