#pragma once

#include "work/pool/WorkItem.h"
#include "work/pool/ZavThread.h"

#include <functional>
#include <mutex>

namespace work {

class TWorkerThread;

// What a worker needs of its pool, declared here so that the worker never
// includes its pool; TWorkerThreadPool implements it beside IThreadOwner, and
// a worker finds it on the owner its anchor gives. A worker calls these
// inside its pool access, except DeliverAllDone, which it hands off to the
// user-interface thread.
class IWorkerHost {
public:
    // OnWorkerStarted bound to the pool, for the worker to call outside its
    // pool access; none when unassigned.
    virtual std::function<void(TWorkerThread&)> WorkerStartedEvent() = 0;
    // The next item, waiting for one up to the idle timeout; none when the
    // worker is to end or look at its flags again.
    virtual WorkItemPtr TakeNextItem(TWorkerThread& thread) = 0;
    // Counts an item down; true when the all-done report is now due and the
    // worker must send it (outside its pool access).
    virtual bool ItemFinished() = 0;
    // The all-done report on the user-interface thread, or the claim on it
    // given back when there is no user-interface thread to take it.
    virtual void DeliverAllDone() = 0;
    virtual void ReleaseAllDoneClaim() = 0;

protected:
    virtual ~IWorkerHost() = default;
};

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
