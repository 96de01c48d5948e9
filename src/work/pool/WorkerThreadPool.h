#pragma once

#include "work/pool/AutoResetEvent.h"
#include "work/pool/ThreadPool.h"
#include "work/pool/WorkerThread.h"
#include "work/pool/WorkItemsQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace work {

// The pool of workers behind WorkerPool. Threads start lazily: none exists
// until the first item. Up to MinimumWorkers start at once; beyond that one
// more at most every 200 ms, and only while the machine's CPU usage is below
// CpuLimit. Idle workers end after IdleTimeout.
//
// Threads: AddWorkItem, CancelWorkItems, TerminateAllThreads and the setters
// are called on the user-interface thread; done handlers and the pool events
// OnAllItemsDone, OnThreadEnded and OnAllThreadsEnded run there too;
// OnWorkerStarted and the items' Run run on a worker.
class TWorkerThreadPool : public TCustomThreadPool, public IWorkerHost {
public:
    using WorkerEvent = std::function<void(TWorkerThreadPool& pool, TWorkerThread& thread)>;
    using AllItemsDoneEvent = std::function<void(TWorkerThreadPool& pool)>;
    static constexpr std::uint32_t kGrowInterval = 200;  // ms between added threads beyond the minimum
    static constexpr std::uint32_t kIdleWaitStep = 500;  // ms a worker waits for the new-item event

    explicit TWorkerThreadPool(bool comPerThread, std::shared_ptr<IPoolEnvironment> environment = nullptr);
    ~TWorkerThreadPool() override;

    // Queues an item (the queue keeps a reference); dropped while a
    // cancellation is in progress.
    void AddWorkItem(WorkItemPtr item);
    // Removes the queued items and cancels the running ones that match every
    // set criterion (none = any); with no criterion at all the whole queue
    // goes. Returns the number removed or cancelled.
    virtual int CancelWorkItems(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls = {});
    void TerminateAllThreads(bool wait) override;
    void RemoveThread(const ThreadPtr& thread) override;

    // Runs on the user-interface thread when nothing is pending any more.
    // An exception it throws reaches the caller of the step that ran it: the
    // UI-thread caller of CancelWorkItems, or the worker that finished the
    // last item (which then ends).
    void SetOnAllItemsDone(AllItemsDoneEvent event);
    // Runs on each new worker before it takes its first item.
    void SetOnWorkerStarted(WorkerEvent event);

    int MinimumWorkers() const { return m_minimumWorkers.load(); }
    void SetMinimumWorkers(int count);
    bool NewestFirst() const { return m_newestFirst.load(); }
    void SetNewestFirst(bool newestFirst) { m_newestFirst.store(newestFirst); }
    std::uint32_t IdleTimeout() const { return m_idleTimeout.load(); }
    void SetIdleTimeout(std::uint32_t ms) { m_idleTimeout.store(ms); }
    int CpuLimit() const { return m_cpuLimit.load(); }
    void SetCpuLimit(int percent) { m_cpuLimit.store(percent); }
    // Apartment initialisation per worker has no Linux counterpart; kept as
    // a property because callers set it.
    bool ComPerThread() const { return m_comPerThread; }
    bool Cancelling() const { return m_cancelling.load() > 0; }
    int PendingItems() const { return m_pendingItems.load(); }
    int QueuedItems() const { return m_queue.Count(); }

    // Adds a worker when the rules allow one (see the class comment).
    void GrowIfNeeded();

protected:
    void ThreadInserted(const ThreadPtr& thread) override;
    void StopThread(TZavThread& thread) override;
    void WakeThreads() override;
    void ThreadAbandoned(TZavThread& thread) override;

private:
    // The worker side (IWorkerHost), inside the worker's pool access.
    std::function<void(TWorkerThread&)> WorkerStartedEvent() override;
    WorkItemPtr TakeNextItem(TWorkerThread& thread) override;
    bool ItemFinished() override;
    WorkItemPtr TakeFromQueue();

    // The all-done step (see ItemFinished): claim the report, deliver it on
    // the user-interface thread, or give the claim back.
    bool ClaimAllDone();
    void DeliverAllDone() override;
    void ReleaseAllDoneClaim() override;
    void AllDoneStep();

    TWorkItemsQueue m_queue;
    TAutoResetEvent m_newItem;
    AllItemsDoneEvent m_onAllItemsDone;
    std::atomic<bool> m_hasAllItemsDone{false};
    WorkerEvent m_onWorkerStarted;
    std::atomic<int> m_minimumWorkers{1};
    std::atomic<bool> m_newestFirst{false};
    std::atomic<std::uint32_t> m_idleTimeout{60000};
    std::atomic<int> m_cancelling{0};
    std::atomic<int> m_pendingItems{0};
    std::atomic<int> m_allDonePending{0};
    std::uint32_t m_lastGrowTick = 0;  // under the pool lock
    const bool m_comPerThread;
    std::atomic<int> m_cpuLimit{80};
};

}  // namespace work
