/*
 * These tests cover how a TWorkerThreadPool schedules work. They check how many workers it starts
 * and when, the order in which queued items run, and what cancelling by tag, group or class
 * removes or marks. They also check that items added during a cancellation are dropped, and how
 * lowering the thread limit and pausing reach running threads. The fixture's FakeEnvironment sets
 * processor count, CPU load and time, so thread growth can be stepped by hand. Items run on
 * workers and are delivered on the test thread while waitUntil pumps events. Gates hold workers
 * busy so that queue contents can be inspected.
 */
#include "PoolTestSupport.h"

#include "framework/Exceptions.h"
#include "work/pool/WorkerThreadPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace worktest;
using work::TWorkerThreadPool;
using work::WorkItemClass;

namespace {

// The pool is declared before the counters its events write to. TearDown therefore resets it
// explicitly, before those counters are destroyed.
struct PoolFixture : ::testing::Test {
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
    std::unique_ptr<TWorkerThreadPool> pool;
    std::atomic<int> allDone{0};
    std::atomic<int> allThreadsEnded{0};
    // Captured when the fixture is built, which is on the test thread that later serves
    // deliveries.
    const std::thread::id uiThread = std::this_thread::get_id();

    void SetUp() override
    {
        pool = std::make_unique<TWorkerThreadPool>(true, env);
        pool->SetOnAllItemsDone([this](TWorkerThreadPool&) { allDone.fetch_add(1); });
        pool->SetOnAllThreadsEnded([this](work::TCustomThreadPool&) { allThreadsEnded.fetch_add(1); });
    }
    void TearDown() override { pool.reset(); }

    std::shared_ptr<ProbeItem> add(std::function<void(ProbeItem&)> run = {}, work::WorkTag group = nullptr,
                                   work::WorkTag tag = nullptr)
    {
        // The group and tag are passed through to the item and are what CancelWorkItems matches
        // against.
        auto item = std::make_shared<ProbeItem>(std::move(run), group, tag);
        pool->AddWorkItem(item);
        return item;
    }
    // A pool with exactly one worker, so the queue order is observable.
    void singleWorker()
    {
        pool->SetThreadLimit(1);
        // The minimum is set to one as well, so the single worker starts as soon as work arrives.
        pool->SetMinimumWorkers(1);
    }
};

}  // namespace

TEST(WorkerThreadPoolLimits, ThreadLimitFollowsProcessorsAndMinimumWorkers)
{
    const struct {
        int processors, initialLimit, minimumWorkers, limitAfter;
    } cases[] = {{1, 5, 4, 5}, {4, 14, 16, 16}, {2, 8, 3, 8}};
    for (const auto& c : cases) {
        auto env = std::make_shared<FakeEnvironment>();
        env->processors = c.processors;
        TWorkerThreadPool pool(true, env);
        EXPECT_EQ(pool.ThreadLimit(), c.initialLimit) << c.processors;
        pool.SetMinimumWorkers(c.minimumWorkers);
        EXPECT_EQ(pool.ThreadLimit(), c.limitAfter) << c.processors;
        EXPECT_EQ(pool.Count(), 0) << "threads start only when there is work";
    }
}

TEST_F(PoolFixture, OneItemStartsOneWorkerAndDeliversOnUiThread)
{
    std::atomic<int> startedOnUiThread{0}, started{0};
    pool->SetOnWorkerStarted([&](TWorkerThreadPool&, work::TWorkerThread&) {
        started.fetch_add(1);
        startedOnUiThread.fetch_add(std::this_thread::get_id() == uiThread ? 1 : 0);
    });
    auto item = add();
    ASSERT_TRUE(waitUntil([&] { return item->delivered.load() == 1; }));
    // The worker stays after delivering, so Count is still 1.
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(started.load(), 1);
    // The start event fires on the new worker, not on the thread that added the item.
    EXPECT_EQ(startedOnUiThread.load(), 0);
    EXPECT_NE(item->runThread, uiThread);
    EXPECT_EQ(item->doneThread, uiThread);
    EXPECT_EQ(item->ran.load(), 1);
    ASSERT_TRUE(waitUntil([&] { return allDone.load() == 1; }));
    EXPECT_EQ(pool->PendingItems(), 0);
}

TEST_F(PoolFixture, BurstStartsMinimumAtOnceThenOneWorkerPerStepWhileCpuAllows)
{
    // Time is frozen and the reported CPU load is high, so no step is allowed beyond the minimum
    // of 4.
    env->freezeAt(100000);
    env->cpu = 90;
    pool->SetThreadLimit(16);
    pool->SetMinimumWorkers(4);
    Gate gate;
    std::vector<std::shared_ptr<ProbeItem>> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(add([&](ProbeItem&) { gate.wait(); }));
    // Of ten items, four run and six stay queued.
    EXPECT_EQ(pool->Count(), 4) << "the minimum starts at once, the CPU limit stops the rest";

    env->cpu = 10;
    add([&](ProbeItem&) { gate.wait(); });
    EXPECT_EQ(pool->Count(), 5) << "at the minimum the step does not apply, the CPU limit does";
    add([&](ProbeItem&) { gate.wait(); });
    EXPECT_EQ(pool->Count(), 5) << "beyond the minimum, one thread per 200 ms";
    env->advance(199);
    // Growth beyond the minimum is checked only when called. With time frozen, nothing else
    // triggers it, so it is called here after each advance.
    pool->GrowIfNeeded();
    EXPECT_EQ(pool->Count(), 5);
    env->advance(1);
    pool->GrowIfNeeded();
    EXPECT_EQ(pool->Count(), 6);

    gate.open();
    // Two further gated items were added besides the ten, so all twelve must finish before the
    // pending count is 0.
    ASSERT_TRUE(waitUntil([&] { return pool->PendingItems() == 0; }));
    for (const auto& item : items)
        EXPECT_EQ(item->delivered.load(), 1);
}

TEST_F(PoolFixture, NewestFirstDecidesTheOrderOfQueuedItems)
{
    for (const bool newestFirst : {false, true}) {
        // Settings are applied again in each pass. The previous pass has already drained, so each
        // pass starts from an empty queue.
        singleWorker();
        pool->SetNewestFirst(newestFirst);
        Gate gate;
        std::vector<int> order;  // written by done handlers on this thread
        // The blocker holds the single worker, so items 1 to 3 queue up behind it.
        auto blocker = add([&](ProbeItem&) { gate.wait(); });
        ASSERT_TRUE(waitUntil([&] { return blocker->ran.load() == 1; }));
        for (int i = 1; i <= 3; ++i)
            add()->onDone = [&order, i](ProbeItem&) { order.push_back(i); };
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
        // With newest first, the last one queued (3) runs first.
        EXPECT_EQ(order, newestFirst ? std::vector<int>({3, 2, 1}) : std::vector<int>({1, 2, 3}));
    }
}

TEST_F(PoolFixture, CancelByGroupTagRemovesQueuedCancelsRunningAndReportsAllDone)
{
    singleWorker();
    int control = 0, otherControl = 0;
    Gate gate;
    auto running = add([&](ProbeItem& self) {
        gate.wait();
        EXPECT_TRUE(self.Cancelled());
    }, &control);
    ASSERT_TRUE(waitUntil([&] { return running->ran.load() == 1; }));
    std::weak_ptr<ProbeItem> queued1 = add({}, &control);
    std::weak_ptr<ProbeItem> queued2 = add({}, &control);
    auto other = add({}, &otherControl);
    // Pending counts the running item along with the three queued ones.
    EXPECT_EQ(pool->PendingItems(), 4);

    // Three items match: the running one, which is marked cancelled, and the two queued ones,
    // which are removed.
    EXPECT_EQ(pool->CancelWorkItems(nullptr, &control), 3);
    EXPECT_TRUE(running->Cancelled());
    EXPECT_FALSE(other->Cancelled());
    EXPECT_TRUE(queued1.expired()) << "a removed item is released without running";
    EXPECT_TRUE(queued2.expired());
    // What remains pending is the cancelled running item and the item from the other group.
    EXPECT_EQ(pool->PendingItems(), 2);

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return allDone.load() == 1; }));
    EXPECT_EQ(running->delivered.load(), 1) << "a cancelled running item still delivers";
    EXPECT_EQ(other->delivered.load(), 1);
    EXPECT_EQ(pool->PendingItems(), 0);
    EXPECT_EQ(pool->CancelWorkItems(nullptr, &control), 0) << "nothing pending";
}

TEST_F(PoolFixture, AllDoneWaitsForTheRunningItemAfterQueuedOnesAreRemoved)
{
    singleWorker();
    Gate gate;
    auto running = add([&](ProbeItem&) { gate.wait(); });
    ASSERT_TRUE(waitUntil([&] { return running->ran.load() == 1; }));
    int tag = 0;
    // Queued behind the running item, and matched only by its tag.
    add({}, nullptr, &tag);
    // Removing the queued one leaves the running one pending: no report yet.
    EXPECT_EQ(pool->CancelWorkItems(&tag, nullptr), 1);
    // The running item is still pending, so the all-done report must wait for it.
    EXPECT_EQ(allDone.load(), 0);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return allDone.load() == 1; }));
}

namespace {

// Adds another item from inside the cancellation, as a control reacting to
// its item being cancelled might.
class ReenteringItem : public ProbeItem {
public:
    // The run blocks on the gate, so the item is still running when it is cancelled.
    ReenteringItem(TWorkerThreadPool& pool, Gate& gate)
        : ProbeItem([&gate](ProbeItem&) { gate.wait(); }), m_pool(pool)
    {
    }
    void Cancel() override
    {
        // The base class does its cancellation first. Only then is a new item added from inside
        // the cancel call.
        ProbeItem::Cancel();
        addedDuringCancel = std::make_shared<ProbeItem>();
        m_pool.AddWorkItem(addedDuringCancel);
    }
    std::shared_ptr<ProbeItem> addedDuringCancel;

private:
    TWorkerThreadPool& m_pool;
};

}  // namespace

TEST_F(PoolFixture, ItemsAddedWhileCancellingAreDropped)
{
    singleWorker();
    Gate gate;
    auto item = std::make_shared<ReenteringItem>(*pool, gate);
    pool->AddWorkItem(item);
    ASSERT_TRUE(waitUntil([&] { return item->ran.load() == 1; }));
    // Cancelling by tag compares against the item's tag. That tag is still unset here, so passing
    // the item's own address matches nothing.
    EXPECT_EQ(pool->CancelWorkItems(item.get(), nullptr), 0) << "the tag is the item's, not the item itself";
    item->SetTag(item.get());
    EXPECT_EQ(pool->CancelWorkItems(item.get(), nullptr), 1);
    ASSERT_TRUE(item->addedDuringCancel);
    // Only the cancelled running item is pending. The one added during the cancellation is neither
    // counted nor queued.
    EXPECT_EQ(pool->PendingItems(), 1) << "the item added during the cancellation is not counted";
    EXPECT_EQ(pool->QueuedItems(), 0);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return allDone.load() == 1; }));
    // The item added during the cancellation never ran.
    EXPECT_EQ(item->addedDuringCancel->ran.load(), 0);
}

namespace {
class OtherItem : public work::TBasicWorkItem {
public:
    // Does nothing; it only has to be a work item of a class unrelated to ProbeItem.
    void Run() override {}
};
}  // namespace

TEST_F(PoolFixture, CancelByClassMatchesRunningExactlyAndQueuedWithSubclasses)
{
    singleWorker();
    Gate gate;
    auto running = std::make_shared<DerivedProbeItem>([&](ProbeItem&) { gate.wait(); });
    pool->AddWorkItem(running);
    ASSERT_TRUE(waitUntil([&] { return running->ran.load() == 1; }));
    std::weak_ptr<ProbeItem> queuedDerived;
    {
        auto d = std::make_shared<DerivedProbeItem>();
        queuedDerived = d;
        pool->AddWorkItem(d);
    }
    auto queuedOther = std::make_shared<OtherItem>();
    pool->AddWorkItem(queuedOther);

    // Asking for ProbeItem removes the queued DerivedProbeItem, its subclass. The running
    // DerivedProbeItem is left alone, because a running item must match its exact class. One item
    // in total is affected.
    EXPECT_EQ(pool->CancelWorkItems(nullptr, nullptr, WorkItemClass::of<ProbeItem>()), 1);
    EXPECT_TRUE(queuedDerived.expired()) << "the queue matches subclasses";
    EXPECT_EQ(pool->QueuedItems(), 1) << "an item of an unrelated class stays";
    EXPECT_FALSE(running->Cancelled()) << "a running item matches only its very class";

    // The second call matches only the running item, since the queued derived one is already gone.
    EXPECT_EQ(pool->CancelWorkItems(nullptr, nullptr, WorkItemClass::of<DerivedProbeItem>()), 1);
    EXPECT_TRUE(running->Cancelled());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return allDone.load() == 1; }));
}

TEST_F(PoolFixture, LoweringTheThreadLimitEndsSurplusWorkersAfterTheirItems)
{
    pool->SetThreadLimit(3);
    pool->SetMinimumWorkers(3);
    Gate gate;
    std::vector<std::shared_ptr<ProbeItem>> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(add([&](ProbeItem&) { gate.wait(); }));
    ASSERT_TRUE(waitUntil([&] { return items[0]->ran + items[1]->ran + items[2]->ran == 3; }));
    // Lowering the limit to 1 marks two of the three busy workers as terminated. They keep their
    // current items.
    pool->SetThreadLimit(1);
    int terminated = 0;
    for (int i = 0; i < pool->Count(); ++i)
        terminated += pool->Thread(i)->Terminated() ? 1 : 0;
    EXPECT_EQ(terminated, 2);
    EXPECT_FALSE(pool->Thread(0)->Terminated()) << "the first running threads are kept";
    gate.open();
    // The marked workers end once their items are delivered, leaving exactly one.
    ASSERT_TRUE(waitUntil([&] { return pool->Count() == 1 && pool->PendingItems() == 0; }));
    for (const auto& item : items)
        EXPECT_EQ(item->delivered.load(), 1);
}

TEST_F(PoolFixture, PausingThePoolPausesItsThreadsAndTheirRunningItems)
{
    Gate gate;
    auto item = add([&](ProbeItem&) { gate.wait(); });
    ASSERT_TRUE(waitUntil([&] { return item->ran.load() == 1; }));
    // Pausing the pool reaches both its thread and the item that thread is running.
    pool->SetPaused(true);
    EXPECT_TRUE(pool->Thread(0)->Paused());
    EXPECT_TRUE(item->Paused());
    pool->SetPaused(false);
    // Unpausing clears the item's paused state again, and the item then finishes normally once the
    // gate opens.
    EXPECT_FALSE(item->Paused());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return item->delivered.load() == 1; }));
}
