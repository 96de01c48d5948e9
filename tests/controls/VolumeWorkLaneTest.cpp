// Work of a view on a slow volume runs on the volume's own threads: done
// handlers come back on the user-interface thread, and never for work that
// was cancelled or whose lane went while it ran.
#include "controls/views/VolumeWorkLane.h"
#include "VolumeDelivery.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

using controls::VolumeWorkLane;

namespace {

// Run blocks on a shared gate until the test opens it, so a test can cancel the item or drop its
// lane while the item is still running. The done handler checks that Run ran off the application's
// thread and that delivery comes back on it.
class HeldItem : public work::TBasicWorkItem {
public:
    // `delivered` is captured by reference, so it must outlive every delivery; the tag is what
    // Cancel matches.
    HeldItem(std::shared_future<void> gate, int& delivered, const void* tag) : m_gate(std::move(gate))
    {
        SetTag(tag);
        SetDoneHandler([this, &delivered] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            EXPECT_TRUE(ranElsewhere.load());
            ++delivered;
        });
    }
    void Run() override
    {
        started.store(true);
        ranElsewhere.store(QThread::currentThread() != qApp->thread());
        m_gate.wait();
    }
    std::atomic<bool> started{false};
    std::atomic<bool> ranElsewhere{false};

private:
    std::shared_future<void> m_gate;
};

// Each call gives a new volume name ("/volume-lane-test-1", then "-2"), so tests never share a
// volume's threads.
QString uniqueVolume()
{
    static int n = 0;
    return QStringLiteral("/volume-lane-test-%1").arg(++n);
}

}  // namespace

TEST(VolumeWorkLane, DeliversOnTheUiThreadExceptWhatWasCancelled)
{
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    int delivered = 0;
    const int keepTag = 1, dropTag = 2;
    const QString volume = uniqueVolume();
    VolumeWorkLane lane(volume);
    auto kept = std::make_shared<HeldItem>(gate, delivered, &keepTag);
    auto dropped = std::make_shared<HeldItem>(gate, delivered, &dropTag);
    lane.Add(kept);
    lane.Add(dropped);
    // Both items must be running before the cancel, so the test covers work already under way, not
    // work still queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->started.load() && dropped->started.load(); }, 5000));
    // Only the item tagged &dropTag is cancelled.
    lane.Cancel(&dropTag, nullptr);
    EXPECT_TRUE(dropped->Cancelled());
    EXPECT_FALSE(kept->Cancelled());
    open.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lane.Pending() == 0; }, 5000));
    ASSERT_TRUE(allDeliveredFrom(volume));
    // One delivery, the kept item's, even though both items ran to the end.
    EXPECT_EQ(delivered, 1);
}

TEST(VolumeWorkLane, ALaneThatGoesWhileItsWorkRunsHearsNothing)
{
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    int delivered = 0;
    const int tag = 1;
    auto item = std::make_shared<HeldItem>(gate, delivered, &tag);
    const QString volume = uniqueVolume();
    {
        // The lane lives only in this block, so leaving it destroys the lane while the item is
        // still blocked in Run.
        VolumeWorkLane lane(volume);
        lane.Add(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->started.load(); }, 5000));
    }
    EXPECT_TRUE(item->Cancelled());
    open.set_value();
    ASSERT_TRUE(allDeliveredFrom(volume));
    EXPECT_EQ(delivered, 0);
}
