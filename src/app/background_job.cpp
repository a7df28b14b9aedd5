// A piece of the window's work on a worker thread, its end signalled on the window's thread.
#include "app/background_job.h"

#include <QMetaObject>

namespace shuhai::gui {

BackgroundJob::BackgroundJob(QObject* parent)
    : QObject(parent)
{
}

BackgroundJob::~BackgroundJob()
{
    if (!worker_.joinable())
        return;
    // What the work posts meanwhile is removed with this object.
    cancel_.store(true);
    worker_.join();
}

bool BackgroundJob::Start(Work work)
{
    if (running())
        return false;
    cancel_.store(false);
    worker_ = std::thread([this, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work(cancel_);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { Finish(error); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundJob::Post(std::function<void()> step)
{
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void BackgroundJob::Finish(std::exception_ptr error)
{
    worker_.join();
    emit Ended(error);
}

} // namespace shuhai::gui
