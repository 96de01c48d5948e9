#include "platform/posix/VolumeWorkers.h"

#include <QHash>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Lane {
    std::deque<std::function<void()>> tasks;
    int threads = 0;  // running, each taking tasks until none is left
    int running = 0;  // tasks being run
};

// Never destroyed: detached threads stuck on a dead server may still come
// back to it while the program ends.
struct Lanes {
    std::mutex lock;
    QHash<QString, std::shared_ptr<Lane>> byVolume;
};

Lanes& lanes()
{
    static Lanes* all = new Lanes;
    return *all;
}

void serve(std::shared_ptr<Lane> lane)
{
    Lanes& all = lanes();
    std::unique_lock guard(all.lock);
    while (!lane->tasks.empty()) {
        std::function<void()> task = std::move(lane->tasks.front());
        lane->tasks.pop_front();
        ++lane->running;
        guard.unlock();
        task();
        task = nullptr;  // what the task held goes before the lock is taken
        guard.lock();
        --lane->running;
    }
    --lane->threads;
}

}  // namespace

void VolumeWorkers::post(const QString& volume, std::function<void()> task)
{
    Lanes& all = lanes();
    std::lock_guard guard(all.lock);
    std::shared_ptr<Lane>& lane = all.byVolume[volume];
    if (!lane)
        lane = std::make_shared<Lane>();
    lane->tasks.push_back(std::move(task));
    if (lane->threads < kThreadsPerVolume && lane->threads - lane->running < int(lane->tasks.size())) {
        ++lane->threads;
        std::thread(serve, lane).detach();
    }
}

int VolumeWorkers::busy(const QString& volume)
{
    Lanes& all = lanes();
    std::lock_guard guard(all.lock);
    const std::shared_ptr<Lane> lane = all.byVolume.value(volume);
    return lane ? int(lane->tasks.size()) + lane->running : 0;
}

}  // namespace platform
