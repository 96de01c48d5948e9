#include "PoolTestSupport.h"

#include "work/pool/WorkerThreadPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace worktest;

namespace {

// Counts how the items of one round ended.
struct Tally {
    std::atomic<int> released{0};
    std::atomic<int> deliveredWithoutRun{0};
    std::atomic<int> ranButNotDelivered{0};
};

class CountedItem : public ProbeItem {
public:
    CountedItem(Tally& tally, work::WorkTag group) : ProbeItem({}, group), m_tally(tally)
    {
        onDone = [this](ProbeItem&) {
            if (ran.load() == 0)
                m_tally.deliveredWithoutRun.fetch_add(1);
        };
    }
    ~CountedItem() override
    {
        if (ran.load() != delivered.load())
            m_tally.ranButNotDelivered.fetch_add(1);
        m_tally.released.fetch_add(1);
    }

private:
    Tally& m_tally;
};

}  // namespace

// Cancelling while workers take, run and deliver items: every item is
// released exactly once, an item is delivered exactly when it has run, and the
// pending count comes back to zero with a final all-done report.
TEST(CancellationRace, CancelWhileWorkersTakeItemsKeepsTheCountsRight)
{
    Tally tally;
    std::atomic<int> allDone{0};
    // Declared after what its items and events write to, so it goes first.
    work::TWorkerThreadPool pool(true, std::make_shared<FakeEnvironment>());
    pool.SetMinimumWorkers(4);
    pool.SetOnAllItemsDone([&](work::TWorkerThreadPool&) { allDone.fetch_add(1); });
    int controls[2];
    constexpr int kRounds = 50, kItems = 20;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kItems; ++i)
            pool.AddWorkItem(std::make_shared<CountedItem>(tally, &controls[i % 2]));
        if (round % 5 == 0)
            QCoreApplication::processEvents();
        pool.CancelWorkItems(nullptr, &controls[round % 2]);
    }
    // The report comes after the last item is counted down: wait for both.
    ASSERT_TRUE(waitUntil([&] {
        return pool.PendingItems() == 0 && tally.released.load() == kRounds * kItems && allDone.load() >= 1;
    }));
    EXPECT_EQ(tally.deliveredWithoutRun.load(), 0);
    EXPECT_EQ(tally.ranButNotDelivered.load(), 0);
    EXPECT_EQ(pool.QueuedItems(), 0);
}
