// The batch refresh's progress dialog over the core's batch.
#include "app/batch_dialog.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "app/progress_dialog.h"
#include "scan/encoding.h"

namespace shuhai::gui {
namespace {

// Runs the core's batch refresh on a worker thread while the window's thread waits in a nested
// event loop behind a progress dialog. The worker's callbacks never touch the dialog themselves:
// they post lambdas to it, which update the shared label state and call the caller's onDone on the
// window's thread. Cancelling just sets cancel_, which the batch was handed, so Run still waits
// for the worker to end. The end has a fixed order: leave the loop, join the worker, deliver the
// posts still queued, then rethrow the error or return the report.
QString ListCaption(const BatchList& list)
{
    return QString::fromStdString(
        GbkToUtf8(list.site->caption) + " · " + GbkToUtf8(list.site->lists[static_cast<size_t>(list.index)]));
}

} // namespace

BatchDialog::BatchDialog(QWidget* parent)
    : parent_(parent)
{
}

BatchReport BatchDialog::Run(
    const std::vector<BatchList>& lists, FetchEnv& env, ListRecorder& recorder, const ListDone& onDone)
{
    const int total = static_cast<int>(lists.size());
    WorkProgressDialog dialog(QString(), total, parent_);
    dialog.setObjectName(QStringLiteral("BatchDialog"));
    dialog.setMinimumWidth(360);
    // The state the label shows; touched on the window's thread only.
    struct Shown {
        int done = 0;
        QString fetching;
    };
    // Shared, because each posted lambda holds its own reference to the state and may run after
    // the callback that posted it has returned.
    auto shown = std::make_shared<Shown>();
    const auto relabel = [&dialog, shown, total] {
        dialog.setLabelText(QStringLiteral("%1 / %2\n%3").arg(shown->done).arg(total).arg(shown->fetching));
        dialog.setValue(shown->done);
    };
    relabel();

    QEventLoop loop;
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [this] { Cancel(); });
    QObject::connect(&dialog, &QDialog::rejected, &loop, [this] { Cancel(); });

    // Calls from the worker reach the dialog through its queue; those still queued when
    // it is gone are dropped with it.
    RefreshCallbacks callbacks;
    callbacks.onStart = [&dialog, shown, relabel](const BatchList& list) {
        QMetaObject::invokeMethod(
            &dialog,
            [shown, relabel, caption = ListCaption(list)] {
                shown->fetching = caption;
                relabel();
            },
            Qt::QueuedConnection);
    };
    callbacks.onDone = [&dialog, shown, relabel, onDone](
                           const BatchList& list, ListResult& result, const SaveOutcome& saved, size_t done) {
        // The lambda runs after this callback has returned, so it owns what it uses: the list and
        // outcome are copied, the result is moved out of the worker's reference.
        QMetaObject::invokeMethod(
            &dialog,
            [shown, relabel, onDone, list, result = std::move(result), saved, done] {
                // The count never steps back: with 5 shown, a post carrying 4 leaves it at 5.
                shown->done = std::max(shown->done, static_cast<int>(done));
                relabel();
                if (onDone)
                    onDone(list, result, saved);
            },
            Qt::QueuedConnection);
    };

    std::atomic<bool> ended { false };
    BatchReport report;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            SteadyBatchClock clock;
            report = RefreshLists(lists, env, &recorder, callbacks, cancel_, clock);
        } catch (...) {
            error = std::current_exception();
        }
        // Set before the quit is posted, so the loop below finds it true when the quit wakes it.
        ended.store(true);
        // Posted rather than called, because a direct quit arriving just before exec() starts
        // would be lost; a queued one waits until the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    dialog.show();
    // The flag decides, not the return of exec(): a loop left for another reason is entered again,
    // and a worker that has already ended skips it.
    while (!ended.load())
        loop.exec();
    // report and error are plain variables written by the worker; the join is what makes reading
    // them here sound.
    worker.join();
    // What the worker queued before it ended reaches the window before Run returns.
    QCoreApplication::sendPostedEvents(&dialog);
    if (error)
        std::rethrow_exception(error);
    return report;
}

} // namespace shuhai::gui
