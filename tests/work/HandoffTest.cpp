// The hand-off tests live with the pool's tests so that they run under
// ThreadSanitizer too.
#include "PoolTestSupport.h"

#include "framework/Exceptions.h"
#include "framework/Handoff.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace worktest;

// The worker's synchronize blocks until the UI thread runs the call; waitUntil pumps the event
// loop here, which is how the queued call gets served.
TEST(Handoff, WorkerCallRunsOnTheUiThreadAndTheWorkerWaitsForIt)
{
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int value = 0;  // written on the UI thread, read by the worker after the call
    std::atomic<bool> returned{false};
    std::atomic<int> seenByWorker{-1};
    std::thread worker([&] {
        EXPECT_FALSE(framework::isUiThread());
        EXPECT_TRUE(framework::synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        }));
        // The value read here is 42 because synchronize returned only after the call had run on
        // the UI thread.
        seenByWorker = value;
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(seenByWorker.load(), 42);
    EXPECT_TRUE(framework::isUiThread());
}

TEST(Handoff, OnTheUiThreadTheCallRunsAtOnce)
{
    int calls = 0;
    // On the UI thread the call runs at once, and its exception leaves synchronize directly.
    EXPECT_TRUE(framework::synchronize([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(framework::synchronize([] { throw framework::EInvalidOperation("direct"); }),
                 framework::EInvalidOperation);
}

TEST(Handoff, ExceptionIsRethrownInTheWorkerNotInTheEventLoop)
{
    std::atomic<bool> done{false};
    QString caught;  // read after join
    std::thread worker([&] {
        try {
            // The exception thrown on the UI thread is carried back to the worker and caught here,
            // not inside the event loop that ran it.
            framework::synchronize([] { throw framework::EOSError("cannot read the folder"); });
        } catch (const framework::EOSError& e) {
            caught = e.message();
        }
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "cannot read the folder");
}

TEST(Handoff, WaitLoopOnTheUiThreadServesCallsOneAtATimeInArrivalOrder)
{
    // The UI thread never returns to its event loop: it polls, as a pool
    // being stopped does.
    constexpr int kWorkers = 4, kCalls = 25;
    std::atomic<int> inside{0}, maxInside{0}, finished{0};
    std::vector<std::vector<int>> seen(kWorkers);  // per worker, UI thread only
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kCalls; ++i)
                framework::synchronize([&, w, i] {
                    // maxInside records how many calls ran at the same time; ending at 1 shows
                    // that calls were served one at a time.
                    maxInside = std::max(maxInside.load(), ++inside);
                    seen[w].push_back(i);
                    --inside;
                });
            ++finished;
        });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (finished.load() < kWorkers && std::chrono::steady_clock::now() < deadline) {
        // runPendingHandoffs serves the queued calls without an event loop; the 1 ms sleep lets
        // the workers queue more.
        framework::runPendingHandoffs();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(finished.load(), kWorkers);
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(maxInside.load(), 1);
    for (const auto& calls : seen) {
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
        // A sorted list for each worker shows that each worker's calls ran in the order it made
        // them.
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    }
    EXPECT_EQ(framework::runPendingHandoffs(), 0);
}

TEST(Handoff, RunningPendingCallsOffTheUiThreadDoesNothing)
{
    std::atomic<int> ran{-1};
    // Run off the UI thread, the call serves nothing and answers 0.
    std::thread other([&] { ran = framework::runPendingHandoffs(); });
    other.join();
    EXPECT_EQ(ran.load(), 0);
}
