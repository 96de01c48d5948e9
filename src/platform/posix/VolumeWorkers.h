#pragma once

#include <QString>

#include <functional>

// Threads for calls on slow (network or FUSE) volumes: a few per volume,
// apart from the worker pool, so that a server that stops answering holds
// up only the work on its own volume, never the window and never the work
// on local folders. Tasks of one volume run in the order posted, at most
// kThreadsPerVolume at once; a thread stuck in the kernel is simply left
// there and the volume's other tasks wait for a free thread.
// Any thread may post. Tasks must not throw; the threads are detached and
// outlive whatever posted, so a task holds what it needs by value.
namespace platform {

class VolumeWorkers {
public:
    static constexpr int kThreadsPerVolume = 2;

    // Queues `task` for the volume whose mount point is `volume`.
    static void post(const QString& volume, std::function<void()> task);
    // Tasks queued or running on `volume`.
    static int busy(const QString& volume);
};

}  // namespace platform
