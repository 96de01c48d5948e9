// Threads of slow volumes: a volume whose server stopped answering holds up
// its own tasks only, and never more threads than its share.
#include "platform/posix/VolumeWorkers.h"
#include "ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A gate the stuck tasks wait at, as a call waits on a dead server.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int passed = 0;
    int waiting = 0;

    void wait()
    {
        std::unique_lock guard(lock);
        ++waiting;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
        ++passed;
        changed.notify_all();
    }
    template <typename Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [&] { return condition(*this); });
    }
    void release()
    {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
};

}  // namespace

TEST(VolumeWorkers, AStuckVolumeHoldsUpOnlyItsOwnTasks)
{
    const QString stuck = QStringLiteral("/test/stuck-volume");
    const QString other = QStringLiteral("/test/other-volume");
    auto gate = std::make_shared<Gate>();
    constexpr int kStuckTasks = VolumeWorkers::kThreadsPerVolume + 2;
    // A sanitizer's runtime starts a thread of its own along with the
    // process's first one: started and joined here, it is not counted as
    // the volume's.
    std::thread([] {}).join();
    const QSet<pid_t> before = testenv::threadIds();
    for (int i = 0; i < kStuckTasks; ++i)
        VolumeWorkers::post(stuck, [gate] { gate->wait(); });
    // A volume's threads start as its tasks are posted.
    const QSet<pid_t> started = testenv::threadIds() - before;

    ASSERT_TRUE(gate->waitFor([](Gate& g) { return g.waiting == VolumeWorkers::kThreadsPerVolume; }));
    auto otherRan = std::make_shared<Gate>();
    VolumeWorkers::post(other, [otherRan] {
        std::lock_guard guard(otherRan->lock);
        ++otherRan->passed;
        otherRan->changed.notify_all();
    });
    EXPECT_TRUE(otherRan->waitFor([](Gate& g) { return g.passed == 1; })) << "the other volume waited";
    // The stuck volume never takes more than its threads: each one it
    // started is parked, and no more than its share are in the gate.
    for (const pid_t thread : started)
        ASSERT_TRUE(testenv::waitParked(thread));
    {
        std::lock_guard guard(gate->lock);
        EXPECT_EQ(gate->waiting, VolumeWorkers::kThreadsPerVolume);
    }
    EXPECT_EQ(VolumeWorkers::busy(stuck), kStuckTasks);

    // The server answers again: every queued task runs, in turn.
    gate->release();
    EXPECT_TRUE(gate->waitFor([](Gate& g) { return g.passed == kStuckTasks; }));
    for (int i = 0; i < 100 && VolumeWorkers::busy(stuck) != 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(VolumeWorkers::busy(stuck), 0);
}
