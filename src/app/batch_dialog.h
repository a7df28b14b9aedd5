// The window's batch refresh: many lists refreshed by the core on a worker thread while
// a modal dialog shows "n / N", the site and list being fetched, and "取消".
#pragma once

#include <functional>
#include <vector>

#include "sites/batch_refresh.h"

class QWidget;

namespace shuhai::gui {

class BatchDialog {
public:
    // Called on the window's thread for every list saved or kept.
    using ListDone = std::function<void(const BatchList& list, const ListResult& result, const SaveOutcome& saved)>;

    explicit BatchDialog(QWidget* parent);
    BatchDialog(const BatchDialog&) = delete;
    BatchDialog& operator=(const BatchDialog&) = delete;

    // Refreshes and saves `lists`, each recorded by `recorder`, and returns when the batch
    // has ended (done, cancelled or stopped by a failed save, which is thrown again).
    BatchReport Run(const std::vector<BatchList>& lists, FetchEnv& env, ListRecorder& recorder, const ListDone& onDone);

    // Stops the lists not yet done; what is done stays. Window thread only.
    void Cancel() { cancel_.store(true); }

private:
    QWidget* parent_;
    CancelFlag cancel_ { false };
};

} // namespace shuhai::gui
