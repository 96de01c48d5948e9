/*
 * Implements the worker pool. Items go into the queue with a pending count, GrowIfNeeded adds
 * workers under the pool lock by thread limit, grow interval and CPU usage, and each worker pulls
 * items through TakeNextItem until it idles out or is stopped. m_pendingItems counts items queued
 * or running; each path that can drop it to zero (a finished item, a cancellation, an abandoned
 * thread, a waited termination) goes through the all-done claim, so at most one OnAllItemsDone
 * report is under way at a time. Cancellation and termination empty the queue, cancel running
 * items and wake waiting workers.
 */
#include "work/pool/WorkerThreadPool.h"

#include "framework/Handoff.h"

#include <algorithm>

namespace work {

TWorkerThreadPool::TWorkerThreadPool(bool comPerThread, std::shared_ptr<IPoolEnvironment> environment)
    : TCustomThreadPool(std::move(environment)), m_comPerThread(comPerThread)
{
}

TWorkerThreadPool::~TWorkerThreadPool()
{
    // Here, while the queue and the event still exist: every worker is
    // stopped and out of the pool before they go.
    ShutDown();
}

void TWorkerThreadPool::SetOnAllItemsDone(AllItemsDoneEvent event)
{
    std::lock_guard lock(Lock());
    m_hasAllItemsDone.store(static_cast<bool>(event));
    m_onAllItemsDone = std::move(event);
}

void TWorkerThreadPool::SetOnWorkerStarted(WorkerEvent event)
{
    std::lock_guard lock(Lock());
    m_onWorkerStarted = std::move(event);
}

void TWorkerThreadPool::SetMinimumWorkers(int count)
{
    m_minimumWorkers.store(count);
    // Raising the limit keeps the minimum reachable: with a limit of 4 and a minimum of 8,
    // GrowIfNeeded would otherwise stop at four workers.
    if (ThreadLimit() < count)
        SetThreadLimit(count);
    GrowIfNeeded();
}

void TWorkerThreadPool::AddWorkItem(WorkItemPtr item)
{
    if (!item || Cancelling() || Closing())
        return;
    // Counted before the append, so a worker that takes and finishes the item at once cannot drive
    // the counter below zero.
    m_pendingItems.fetch_add(1);
    m_queue.Append(std::move(item));
    m_newItem.Set();
    GrowIfNeeded();
}

void TWorkerThreadPool::GrowIfNeeded()
{
    std::lock_guard lock(Lock());
    const int count = static_cast<int>(ThreadsLocked().size());
    const std::uint32_t now = Environment().TickCount();
    if (Closing() || count >= ThreadLimit() || m_queue.Count() == 0 || Stopping())
        return;
    // Beyond the minimum, one worker per kGrowInterval at most: with 5 workers, minimum 4 and the
    // last growth 150 ms ago, nothing is added. Unsigned subtraction stays right across tick
    // wraparound.
    if (now - m_lastGrowTick < kGrowInterval && count > MinimumWorkers())
        return;
    if (count < MinimumWorkers() || Environment().CpuUsagePercent() < CpuLimit())
        AddThread(std::make_shared<TWorkerThread>());
    // The tick moves even when CPU usage blocked growth, so the next attempt waits a full
    // interval.
    m_lastGrowTick = now;
    SetStopping(false);
}

void TWorkerThreadPool::ThreadInserted(const ThreadPtr& thread)
{
    if (thread->Suspended() && !thread->Resume()) {
        // The system has no thread for us now; the queue waits for the
        // workers there are, and the next item tries again.
        DiscardThread(thread);
    }
}

void TWorkerThreadPool::StopThread(TZavThread& thread)
{
    if (auto* worker = dynamic_cast<TWorkerThread*>(&thread))
        worker->StopWorker();
    else
        thread.Terminate();
}

void TWorkerThreadPool::WakeThreads()
{
    m_newItem.WakeAll();
}

void TWorkerThreadPool::ThreadAbandoned(TZavThread& thread)
{
    // The thread will never finish its item with us: count it as done.
    auto* worker = dynamic_cast<TWorkerThread*>(&thread);
    // Only a worker holding an item has a pending count to give back; when it was the last, the
    // report starts here, since the cut-off thread will never call ItemFinished.
    if (worker && worker->CurrentItem() && m_pendingItems.fetch_sub(1) == 1)
        AllDoneStep();
}

void TWorkerThreadPool::RemoveThread(const ThreadPtr& thread)
{
    // An ending worker is replaced while there is work.
    if (m_queue.Count() > 0)
        GrowIfNeeded();
    TCustomThreadPool::RemoveThread(thread);
}

std::function<void(TWorkerThread&)> TWorkerThreadPool::WorkerStartedEvent()
{
    std::lock_guard lock(Lock());
    if (!m_onWorkerStarted)
        return nullptr;
    // The event is copied into the wrapper under the lock, so the worker can call it outside its
    // pool access even if the event is reassigned meanwhile.
    return [event = m_onWorkerStarted, this](TWorkerThread& thread) { event(*this, thread); };
}

WorkItemPtr TWorkerThreadPool::TakeFromQueue()
{
    return NewestFirst() ? m_queue.TakeLast() : m_queue.TakeFirst();
}

WorkItemPtr TWorkerThreadPool::TakeNextItem(TWorkerThread& thread)
{
    if (thread.WaitWhilePaused())
        return nullptr;
    WorkItemPtr item = TakeFromQueue();
    const std::uint32_t start = Environment().TickCount();
    while (!item) {
        const std::uint32_t now = Environment().TickCount();
        const std::uint32_t idle = now - start;
        // A tick that went backwards is treated as an expired idle timeout.
        if (now < start || idle > IdleTimeout()) {
            thread.StopWorker();
            return nullptr;
        }
        // Never sleep far past the idle timeout.
        const std::uint32_t step = std::min<std::uint32_t>(kIdleWaitStep, IdleTimeout() - idle + 1);
        m_newItem.WaitFor(std::chrono::milliseconds(step), [&] { return thread.Terminated(); });
        if (thread.Terminated())
            return nullptr;
        item = TakeFromQueue();
    }
    GrowIfNeeded();
    return item;
}

bool TWorkerThreadPool::ItemFinished()
{
    // Only the decrement that reaches zero may claim the report.
    return m_pendingItems.fetch_sub(1) == 1 && ClaimAllDone();
}

bool TWorkerThreadPool::ClaimAllDone()
{
    if (!m_hasAllItemsDone.load())
        return false;
    // The first claimer moves the counter from 0 to 1 and wins; a second sees 1, goes to 2 and
    // backs off, leaving 1 until the winner releases it.
    if (m_allDonePending.fetch_add(1) != 0) {
        m_allDonePending.fetch_sub(1);  // a notification is already under way
        return false;
    }
    return true;
}

void TWorkerThreadPool::ReleaseAllDoneClaim()
{
    m_allDonePending.fetch_sub(1);
}

void TWorkerThreadPool::DeliverAllDone()
{
    AllItemsDoneEvent event;
    {
        std::lock_guard lock(Lock());
        event = m_onAllItemsDone;
    }
    // The claim is given back even when the event throws, or no report
    // would ever run again.
    struct Finish {
        TWorkerThreadPool& pool;
        ~Finish()
        {
            pool.ReleaseAllDoneClaim();
            // Delivery also clears the Stopping flag a cancellation set, letting GrowIfNeeded add
            // workers again.
            pool.SetStopping(false);
        }
    } finish{*this};
    if (event)
        event(*this);
}

void TWorkerThreadPool::AllDoneStep()
{
    // A refused hand-off gives the claim back at once, because DeliverAllDone, which would release
    // it, never runs.
    if (ClaimAllDone() && !framework::synchronize([this] { DeliverAllDone(); }))
        ReleaseAllDoneClaim();
}

int TWorkerThreadPool::CancelWorkItems(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls)
{
    if (m_pendingItems.load() == 0)
        return 0;
    // While this counter is above zero AddWorkItem drops new items; the guard lowers it on every
    // exit, including an exception from the report.
    m_cancelling.fetch_add(1);
    struct ClearCancelling {
        std::atomic<int>& flag;
        ~ClearCancelling() { flag.fetch_sub(1); }
    } clearCancelling{m_cancelling};

    // With no criterion at all the queue is emptied in one swap instead of being matched item by
    // item.
    int n = (tag == nullptr && groupTag == nullptr && cls.isNone()) ? m_queue.Clear()
                                                                      : m_queue.RemoveMatching(tag, groupTag, cls);
    if (n > 0) {
        SetStopping(true);
        // Removed items were pending too; fetch_sub returning n means the counter just reached
        // zero, e.g. 3 pending and 3 removed returns 3.
        if (m_pendingItems.fetch_sub(n) == n)
            AllDoneStep();
    }
    std::lock_guard lock(Lock());
    const auto& threads = ThreadsLocked();
    // Running items are only cancelled and stay pending; each counts itself down through
    // ItemFinished when its Run returns.
    for (auto i = threads.size(); i-- > 0;) {
        if (auto* worker = dynamic_cast<TWorkerThread*>(threads[i].get()))
            if (worker->CancelCurrentItem(tag, groupTag, cls))
                ++n;
    }
    return n;
}

void TWorkerThreadPool::TerminateAllThreads(bool wait)
{
    // A first pass without waiting asks the threads to end before the queue is cancelled; the
    // later pass waits when asked.
    TCustomThreadPool::TerminateAllThreads(false);
    CancelWorkItems(nullptr, nullptr, {});
    // Set so a worker blocked on the new-item event returns and sees it is terminated.
    m_newItem.Set();
    TCustomThreadPool::TerminateAllThreads(wait);
    m_queue.Clear();
    // Without waiting, running items still finish and count themselves down;
    // zeroing now would send the counter below zero.
    if (wait && m_pendingItems.exchange(0) != 0)
        AllDoneStep();
    // On the user-interface thread, hand-offs still queued by ending workers run now.
    if (framework::isUiThread())
        framework::runPendingHandoffs();
}

}  // namespace work
