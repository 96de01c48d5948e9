#pragma once

#include "work/WorkItem.h"
#include "work/ZavThread.h"

#include <mutex>

namespace work {

class TWorkerThreadPool;

// A worker of a TWorkerThreadPool: takes items from the pool's queue, runs
// them, and hands each item's done handler to the user-interface thread,
// waiting until it has run. Ends when terminated, after IdleTimeout without
// work, or when an item or its done handler throws.
class TWorkerThread : public TZavThread {
public:
    // The item being run, or none.
    WorkItemPtr CurrentItem() const;
    void SetPaused(bool paused) override;
    // Cancels the running item when it matches every set criterion (the class
    // exactly, subclasses do not count); resumes a suspended thread in any
    // case. Returns whether an item was cancelled.
    bool CancelCurrentItem(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls);
    // Terminates the thread and cancels its running item.
    void StopWorker();

protected:
    void Execute() override;

private:
    void SetCurrentItem(WorkItemPtr item);
    // The all-done report this worker's last item made due.
    void ReportAllDone();

    mutable std::mutex m_itemMutex;
    WorkItemPtr m_currentItem;
};

}  // namespace work
