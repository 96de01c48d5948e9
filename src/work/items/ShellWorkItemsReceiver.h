#pragma once

#include <mutex>

namespace work {

// The result receiver of a shell work item. Cancel drops it and the delivery
// reads it; both normally run on the user-interface thread, but a pool that
// stops a worker may cancel from elsewhere, so the pointer sits under a lock.
// A dropped receiver is never called again: that is how nothing reaches an
// owner that has gone away.
template <class Viewer>
class TWorkItemReceiver {
public:
    explicit TWorkItemReceiver(Viewer* viewer) : m_viewer(viewer) {}
    void Drop()
    {
        std::lock_guard lock(m_mutex);
        m_viewer = nullptr;
    }
    Viewer* Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_viewer;
    }

private:
    mutable std::mutex m_mutex;
    Viewer* m_viewer;
};

}  // namespace work
