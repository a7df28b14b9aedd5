// The window's background job: the work's end and what it threw come back as a signal on
// the window's thread, after everything the work posted, and a job destroyed while its
// work runs stops it and waits for it.
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/background_job.h"
#include "wait_until.h"

namespace shuhai::testing {
namespace {

using gui::BackgroundJob;

// Runs the same work twice, once returning and once throwing after its three posts. Both must
// deliver 0, 1, 2 first and Ended last; only the error passed along differs.
TEST(BackgroundJob, EndsOnTheWindowsThreadAfterWhatTheWorkPosted)
{
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& c : { Case { "returns", false }, Case { "throws", true } }) {
        SCOPED_TRACE(c.name);
        BackgroundJob job;
        const auto window = std::this_thread::get_id();
        std::vector<int> steps;
        bool ended = false;
        std::string what;
        // steps, ended and what need no lock, because the handler and the posted closures are all
        // expected on this thread.
        QObject::connect(&job, &BackgroundJob::Ended, [&](std::exception_ptr error) {
            EXPECT_EQ(std::this_thread::get_id(), window);
            EXPECT_FALSE(job.running());
            ended = true;
            // An exception_ptr can be read only by rethrowing it. A null one means the work
            // returned, and what stays empty.
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            }
        });
        ASSERT_TRUE(job.Start([&](CancelFlag&) {
            EXPECT_NE(std::this_thread::get_id(), window);
            // i is captured by copy because the closure may run after the loop has moved on.
            for (int i = 0; i < 3; ++i)
                job.Post([&steps, i, &ended] {
                    EXPECT_FALSE(ended);
                    steps.push_back(i);
                });
            if (c.throws)
                throw std::runtime_error("the work failed");
        }));
        ASSERT_TRUE(WaitUntil([&] { return ended; }));
        EXPECT_EQ(steps, (std::vector<int> { 0, 1, 2 }));
        EXPECT_EQ(what, c.throws ? "the work failed" : "");
    }
}

TEST(BackgroundJob, OneWorkAtATimeAndCancelReachesIt)
{
    BackgroundJob job;
    // Atomic because the worker writes it while this thread reads it; ended is set by the signal's
    // handler instead.
    std::atomic<bool> started { false };
    bool ended = false;
    QObject::connect(&job, &BackgroundJob::Ended, [&](std::exception_ptr) { ended = true; });
    ASSERT_TRUE(job.Start([&](CancelFlag& cancel) {
        started = true;
        while (!cancel.load())
            std::this_thread::yield();
    }));
    // Once started is set the work spins until cancelled, so the second Start is sure to meet a
    // running job.
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.Start([](CancelFlag&) { ADD_FAILURE() << "a second work started"; }));
    job.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
    // The cancelled state outlasts the work's end, and the next Start clears it.
    EXPECT_TRUE(job.cancelled());
    // The next work starts uncancelled.
    ended = false;
    ASSERT_TRUE(job.Start([](CancelFlag& cancel) { EXPECT_FALSE(cancel.load()); }));
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
}

TEST(BackgroundJob, DestroyedWhileItsWorkRunsStopsItAndSignalsNothing)
{
    // These flags live outside the inner block so that they outlast the job and can be checked
    // after its destruction.
    std::atomic<bool> started { false };
    std::atomic<bool> returned { false };
    bool ended = false;
    {
        BackgroundJob job;
        QObject::connect(&job, &BackgroundJob::Ended, [&](std::exception_ptr) { ended = true; });
        ASSERT_TRUE(job.Start([&](CancelFlag& cancel) {
            started = true;
            while (!cancel.load())
                std::this_thread::yield();
            // Posted after the cancel, while the destructor is already waiting for the work, so
            // this closure must never run.
            job.Post([&ended] { ended = true; });
            returned = true;
        }));
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    }
    // True right after the block only if the destructor waited for the work to finish.
    EXPECT_TRUE(returned.load());
    // Gives anything still queued a chance to run; without it the check below could pass merely
    // because no event had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

} // namespace
} // namespace shuhai::testing
