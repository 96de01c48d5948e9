#include "work/pool/WorkerThread.h"

#include "framework/Handoff.h"

#include <exception>

namespace work {
namespace {

IWorkerHost* hostOf(IThreadOwner* owner)
{
    // A cross-cast: the pool is both the threads' owner and the workers' host.
    return dynamic_cast<IWorkerHost*>(owner);
}

}  // namespace

WorkItemPtr TWorkerThread::CurrentItem() const
{
    std::lock_guard lock(m_itemMutex);
    return m_currentItem;
}

void TWorkerThread::SetCurrentItem(WorkItemPtr item)
{
    std::lock_guard lock(m_itemMutex);
    m_currentItem = std::move(item);
}

void TWorkerThread::SetPaused(bool paused)
{
    TZavThread::SetPaused(paused);
    if (const WorkItemPtr item = CurrentItem())
        item->SetPaused(paused);
}

bool TWorkerThread::CancelCurrentItem(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls)
{
    bool cancelled = false;
    if (const WorkItemPtr item = CurrentItem()) {
        if ((tag == nullptr || item->Tag() == tag) && (groupTag == nullptr || item->GroupTag() == groupTag)
            && (cls.isNone() || cls.isExactly(*item))) {
            item->Cancel();
            cancelled = true;
        }
    }
    if (Suspended())
        Resume();
    return cancelled;
}

void TWorkerThread::StopWorker()
{
    Terminate();
    if (const WorkItemPtr item = CurrentItem())
        item->Cancel();
}

void TWorkerThread::ReportAllDone()
{
    const std::shared_ptr<PoolAnchor> anchor = Anchor();
    // The pool may be gone by the time the user-interface thread runs this.
    const bool handedOff = framework::synchronize([&] {
        if (IWorkerHost* pool = hostOf(anchor->Pool()))
            pool->DeliverAllDone();
    });
    if (!handedOff) {
        PoolAccess access(*this);
        if (IWorkerHost* pool = hostOf(access.pool()))
            pool->ReleaseAllDoneClaim();
    }
}

void TWorkerThread::Execute()
{
    if (WaitWhilePaused())
        return;
    std::function<void(TWorkerThread&)> started;
    {
        PoolAccess access(*this);
        IWorkerHost* pool = hostOf(access.pool());
        if (!pool)
            return;
        started = pool->WorkerStartedEvent();
        // Apartment initialisation (ComPerThread) has nothing to do here.
    }
    if (started)
        started(*this);
    while (!WaitWhilePaused()) {
        WorkItemPtr item;
        {
            PoolAccess access(*this);
            IWorkerHost* pool = hostOf(access.pool());
            if (!pool)
                return;
            item = pool->TakeNextItem(*this);
            // Inside the access, so a pool that gives up on this thread
            // always sees the item it has taken.
            SetCurrentItem(item);
        }
        if (!item)
            continue;
        std::exception_ptr failure;
        try {
            item->Run();
            // A refused hand-off (the application is going away) drops the
            // delivery: there is no control left to take it.
            framework::synchronize(item->GetDoneHandler());
        } catch (...) {
            failure = std::current_exception();
        }
        bool allDone = false;
        {
            PoolAccess access(*this);
            IWorkerHost* pool = hostOf(access.pool());
            // Cut off: the pool has given up on this thread and counted its
            // item as finished; the item is released with the thread.
            if (!pool)
                return;
            SetCurrentItem(nullptr);
            allDone = pool->ItemFinished();
        }
        item.reset();
        if (allDone) {
            try {
                ReportAllDone();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

}  // namespace work
