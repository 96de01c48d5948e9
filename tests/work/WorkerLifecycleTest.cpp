/*
 * These tests cover when worker threads of a TWorkerThreadPool end and what happens to their items
 * as they do. The cases are idle timeout, an exception in Run or in delivery, destroying or
 * terminating the pool while hand-offs wait, a worker that ignores the stop, and stopping from
 * inside a done handler. The fixture pool runs on a FakeEnvironment. It counts per-thread and
 * all-threads endings through the pool's event setters, which the tests poll with waitUntil. Two
 * tests step outside the fixture: one checks the base TCustomThreadPool's duplicate-thread
 * assertion, the other creates and destroys the process-wide pool.
 */
#include "PoolTestSupport.h"

#include "framework/Exceptions.h"
#include "framework/Handoff.h"
#include "work/pool/CpuUsage.h"
#include "work/pool/WorkerPool.h"
#include "work/pool/WorkerThreadPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace worktest;
using work::TWorkerThreadPool;

namespace {

// The counters are declared after the pool, so they are destroyed before it. For that reason
// TearDown resets the pool first, so its events can no longer write to freed counters.
struct LifecycleFixture : ::testing::Test {
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
    std::unique_ptr<TWorkerThreadPool> pool = std::make_unique<TWorkerThreadPool>(true, env);
    std::atomic<int> threadsEnded{0};
    std::atomic<int> allThreadsEnded{0};

    void SetUp() override
    {
        pool->SetOnThreadEnded([this](work::TZavThread&) { threadsEnded.fetch_add(1); });
        pool->SetOnAllThreadsEnded([this](work::TCustomThreadPool&) { allThreadsEnded.fetch_add(1); });
    }
    void TearDown() override { pool.reset(); }
    std::shared_ptr<ProbeItem> add(std::function<void(ProbeItem&)> run = {})
    {
        auto item = std::make_shared<ProbeItem>(std::move(run));
        pool->AddWorkItem(item);
        return item;
    }
    // Uses steady_clock, so the "under 2 s" checks are not disturbed by wall-clock changes.
    static std::chrono::milliseconds timeOf(const std::function<void()>& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
};

}  // namespace

TEST_F(LifecycleFixture, IdleWorkerEndsAndLeavesThePool)
{
    // After 50 ms without work, the one worker ends. That fires both events once and leaves Count
    // at 0.
    pool->SetIdleTimeout(50);
    auto item = add();
    ASSERT_TRUE(waitUntil([&] { return item->delivered.load() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return allThreadsEnded.load() == 1; }, 3s));
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(threadsEnded.load(), 1);
    // An idle ending is not a stop: the pool still takes work afterwards.
    EXPECT_FALSE(pool->Stopping());
    // The pool starts a fresh worker for new work.
    auto next = add();
    ASSERT_TRUE(waitUntil([&] { return next->delivered.load() == 1; }));
}

TEST_F(LifecycleFixture, ExceptionInRunOrDoneHandlerEndsTheWorkerAndTheNextItemGetsANewOne)
{
    const struct {
        const char* where;
        bool inRun;
    } cases[] = {{"Run", true}, {"done handler", false}};
    for (const auto& c : cases) {
        // A snapshot is taken because the loop runs twice and threadsEnded keeps counting across
        // both cases.
        const int endedBefore = threadsEnded.load();
        auto failing = add([&](ProbeItem&) {
            if (c.inRun)
                throw std::runtime_error("item failed");
        });
        if (!c.inRun)
            failing->onDone = [](ProbeItem&) { throw framework::EOSError("delivery failed"); };
        ASSERT_TRUE(waitUntil([&] { return threadsEnded.load() == endedBefore + 1; })) << c.where;
        // An exception in Run means no delivery (0). An exception in the done handler comes after
        // the delivery was counted (1).
        EXPECT_EQ(failing->delivered.load(), c.inRun ? 0 : 1) << c.where;
        EXPECT_EQ(pool->PendingItems(), 0) << c.where;
        // The worker that threw is gone, so this item shows that the pool starts a new one.
        auto next = add();
        ASSERT_TRUE(waitUntil([&] { return next->delivered.load() == 1; })) << c.where;
    }
}

TEST_F(LifecycleFixture, DestroyingThePoolStopsRunningItemsAndReleasesQueuedOnes)
{
    pool->SetThreadLimit(2);
    pool->SetMinimumWorkers(2);
    std::vector<std::shared_ptr<ProbeItem>> running;
    for (int i = 0; i < 2; ++i)
        running.push_back(add([](ProbeItem& self) {
            // Each item spins until cancelled, keeping both allowed workers busy.
            while (!self.Cancelled())
                std::this_thread::sleep_for(1ms);
        }));
    // Both workers must be busy first, so that the third item can only sit in the queue.
    ASSERT_TRUE(waitUntil([&] { return running[0]->ran.load() == 1 && running[1]->ran.load() == 1; }));
    std::weak_ptr<ProbeItem> queued = add();
    const auto took = timeOf([&] { pool.reset(); });
    EXPECT_LT(took, 2s);
    // The test holds only a weak_ptr, so expiry shows that the pool let go of the queued item
    // without running it.
    EXPECT_TRUE(queued.expired());
    for (const auto& item : running) {
        EXPECT_TRUE(item->Cancelled());
        EXPECT_EQ(item->delivered.load(), 1) << "the stopping UI thread serves the hand-off";
    }
}

TEST_F(LifecycleFixture, UiThreadStoppingThePoolServesHandoffsWithoutAnEventLoop)
{
    // Workers finish items and wait in the hand-off while the UI thread,
    // never returning to its event loop, stops the pool.
    pool->SetMinimumWorkers(3);
    std::vector<std::shared_ptr<ProbeItem>> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(add());
    // Some worker is blocked in the hand-off before the stop begins, which is
    // the case this test is about. The event loop is not run meanwhile, so
    // nothing serves the hand-off before the stop does.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits up to 10 s by sleeping, without pumping events, until at least one worker is blocked
    // handing a result over.
    while (framework::pendingHandoffCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(framework::pendingHandoffCount(), 0);
    const auto took = timeOf([&] { pool->TerminateAllThreads(true); });
    EXPECT_LT(took, 2s);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->PendingItems(), 0);
    for (const auto& item : items)
        EXPECT_EQ(item->delivered.load(), item->ran.load()) << "every item that ran was delivered";
    EXPECT_EQ(framework::pendingHandoffCount(), 0);
}

TEST_F(LifecycleFixture, WorkerThatIgnoresTheStopIsCutOffAndNeverTouchesThePoolAgain)
{
    // The stop waits at most 100 ms for a worker before giving it up.
    pool->SetHardStopTimeout(100);
    std::atomic<int> allDone{0};
    pool->SetOnAllItemsDone([&](TWorkerThreadPool&) { allDone.fetch_add(1); });
    Gate gate;
    auto stubborn = add([&gate](ProbeItem&) {
        gate.wait();  // ignores cancellation
    });
    ASSERT_TRUE(waitUntil([&] { return stubborn->ran.load() == 1; }));
    std::weak_ptr<ProbeItem> weak = stubborn;
    // The test drops its own reference, leaving the worker as the item's only owner.
    stubborn.reset();

    const auto took = timeOf([&] { pool->TerminateAllThreads(true); });
    EXPECT_LT(took, 2s);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->PendingItems(), 0) << "the abandoned item counts as finished";
    // The abandoned item is treated as done, so "all items done" fires exactly once.
    EXPECT_EQ(allDone.load(), 1);
    EXPECT_EQ(allThreadsEnded.load(), 1);
    pool.reset();  // the abandoned worker outlives its pool

    // By now the pool is destroyed, so the worker can only finish without it. The item expiring
    // shows that it did.
    gate.open();
    // The worker ends on its own and lets go of the item.
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
}

TEST_F(LifecycleFixture, AddingAThreadTwiceFailsAnAssertion)
{
    class IdleThread : public work::TZavThread {
    protected:
        // Execute is empty: the thread is never meant to do anything, only to be added.
        void Execute() override {}
    };
    work::TCustomThreadPool base(env);
    auto thread = std::make_shared<IdleThread>();
    base.AddThread(thread);
    EXPECT_TRUE(thread->Suspended()) << "the base pool does not start what it is given";
    try {
        base.AddThread(thread);
        FAIL() << "no assertion";
    } catch (const framework::EAssertionFailed& e) {
        EXPECT_EQ(e.message(), "A thread was added a second time to the thread pool");
    }
    // The failed second add leaves the thread counted once.
    EXPECT_EQ(base.Count(), 1);
}

TEST(WorkerPoolStartup, CreateAndDestroyTheProcessWidePool)
{
    // No process-wide pool exists before CreateWorkerPool.
    ASSERT_EQ(work::WorkerPool(), nullptr);
    work::CreateWorkerPool();
    TWorkerThreadPool* pool = work::WorkerPool();
    ASSERT_NE(pool, nullptr);
    // A second create keeps the existing pool instead of replacing it.
    work::CreateWorkerPool();
    EXPECT_EQ(work::WorkerPool(), pool);
    EXPECT_TRUE(pool->ComPerThread());
    // The minimum is four workers per processor.
    EXPECT_EQ(pool->MinimumWorkers(), work::ProcessorCount() * 4);
    EXPECT_GE(pool->ThreadLimit(), pool->MinimumWorkers());
    EXPECT_EQ(pool->Count(), 0);
    auto item = std::make_shared<ProbeItem>();
    pool->AddWorkItem(item);
    ASSERT_TRUE(waitUntil([&] { return item->delivered.load() == 1; }));
    work::DestroyWorkerPool();
    EXPECT_EQ(work::WorkerPool(), nullptr);
    // A second destroy, with no pool left, is expected to pass without error.
    work::DestroyWorkerPool();
}

TEST_F(LifecycleFixture, StoppingThePoolFromInsideADoneHandlerDoesNotDeadlock)
{
    // The worker that delivers waits for this very handler, so it cannot end
    // in time: the pool gives it up after HardStopTimeout.
    pool->SetHardStopTimeout(100);
    std::atomic<int> allDone{0};
    pool->SetOnAllItemsDone([&](TWorkerThreadPool&) { allDone.fetch_add(1); });
    bool stopped = false;
    auto item = add();
    item->onDone = [&](ProbeItem&) {
        // This runs on the UI thread, inside the waitUntil below, while the delivering worker
        // waits for it to return.
        pool->TerminateAllThreads(true);
        stopped = true;
    };
    // Allows 5 s, well beyond the 100 ms hard-stop, for the handler to get through
    // TerminateAllThreads.
    ASSERT_TRUE(waitUntil([&] { return stopped; }, 5s));
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->PendingItems(), 0);
    EXPECT_EQ(allDone.load(), 1);
    // The pool still works afterwards.
    auto next = add();
    ASSERT_TRUE(waitUntil([&] { return next->delivered.load() == 1; }));
    pool.reset();  // before the counters its events write to
}
