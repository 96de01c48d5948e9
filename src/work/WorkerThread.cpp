#include "work/WorkerThread.h"

#include "framework/Handoff.h"
#include "work/WorkerThreadPool.h"

#include <exception>

namespace work {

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

void TWorkerThread::Execute()
{
    if (WaitWhilePaused())
        return;
    {
        PoolAccess access(*this);
        auto* pool = dynamic_cast<TWorkerThreadPool*>(access.pool());
        if (!pool)
            return;
        pool->WorkerStarted(*this);
    }
    while (!WaitWhilePaused()) {
        WorkItemPtr item;
        {
            PoolAccess access(*this);
            auto* pool = static_cast<TWorkerThreadPool*>(access.pool());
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
        } catch (...) {
            failure = std::current_exception();
        }
        {
            PoolAccess access(*this);
            auto* pool = static_cast<TWorkerThreadPool*>(access.pool());
            // Cut off: the pool has given up on this thread and accounted for
            // its item; the item is released with the thread.
            if (!pool)
                return;
            if (!failure) {
                try {
                    // A refused hand-off (the application is going away)
                    // drops the delivery: there is no control left to take it.
                    framework::synchronize(item->GetDoneHandler());
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            SetCurrentItem(nullptr);
            try {
                pool->ItemFinished();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        item.reset();
        if (failure)
            std::rethrow_exception(failure);
    }
}

}  // namespace work
