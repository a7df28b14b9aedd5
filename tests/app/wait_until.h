// Waits in a window test for a condition while the Qt event loop runs on, so the
// test itself fails when the condition never comes.
#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace shuhai::testing {

// Processes events until `done` holds; gives up after `bound`, which is long enough
// for a busy machine and only reached when the awaited event never comes. Returns
// whether `done` holds; use it as ASSERT_TRUE(WaitUntil(...)).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(30))
{
    const QDeadlineTimer deadline(bound);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An event from another process (a child's exit, a file it writes) may be a
        // moment away: yield the core instead of spinning on it.
        QThread::msleep(5);
    }
    return true;
}

} // namespace shuhai::testing
