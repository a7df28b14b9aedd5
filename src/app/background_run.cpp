// Work on a worker thread with a progress dialog that holds off the rest of the window.
#include "app/background_run.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>

#include "app/input_outside.h"
#include "app/message_box.h"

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
        QProgressDialog dialog(label_, QStringLiteral("取消"), 0, 0, parent_);
        dialog.setWindowTitle(ApplicationTitle());
        // Not modal: a modal dialog makes the platform drop the window manager's close
        // request for the window below. The user's input outside the dialog is held
        // off by the filter instead, and a close request cancels the work.
        dialog.setWindowModality(Qt::NonModal);
        InputOutside holdOff(&dialog);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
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
