#pragma once

#include "work/pool/WorkItem.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class ClosableRelay;
}

// Work items of a view whose objects lie on a slow volume: they run on that
// volume's own threads (platform::VolumeWorkers) instead of the worker
// pool, so a server that stops answering holds up only its own volume's
// pictures, never the pool's work for local folders. Done handlers run on
// the user-interface thread, and never for an item cancelled before.
// UI thread only; items must tolerate Run on another thread as in the pool.
namespace controls {

class VolumeWorkLane {
public:
    explicit VolumeWorkLane(QString volume);
    // Cancels what is queued; nothing is delivered afterwards.
    ~VolumeWorkLane();
    VolumeWorkLane(const VolumeWorkLane&) = delete;
    VolumeWorkLane& operator=(const VolumeWorkLane&) = delete;

    const QString& Volume() const { return m_volume; }
    void Add(work::WorkItemPtr item);
    // As the pool's CancelWorkItems: items of this tag and this group tag,
    // a null one matching any; both null cancel everything.
    void Cancel(work::WorkTag tag, work::WorkTag groupTag);
    int Pending() const { return int(m_items.size()); }

private:
    void Finished(const work::WorkItemPtr& item);

    QString m_volume;
    std::shared_ptr<platform::ClosableRelay> m_relay;
    std::vector<work::WorkItemPtr> m_items;  // queued or running
};

}  // namespace controls
