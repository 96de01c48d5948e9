#include "work/ZavThread.h"

#include "framework/Handoff.h"
#include "work/ThreadPool.h"

#include <chrono>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace work {

bool TZavThread::Resume()
{
    std::lock_guard lock(m_startMutex);
    if (m_started.load())
        return true;
    m_started.store(true);
    try {
        // The system thread keeps its object alive until it has ended.
        std::thread([self = shared_from_this()] { self->ThreadMain(); }).detach();
    } catch (const std::system_error&) {
        m_started.store(false);
        return false;
    }
    return true;
}

bool TZavThread::WaitWhilePaused() const
{
    while (Paused() && !Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Terminated();
}

void TZavThread::ApplyPriority()
{
    int nice = 0;
    switch (m_priority.load()) {
    case TThreadPriority::tpIdle: nice = 19; break;
    case TThreadPriority::tpLowest: nice = 10; break;
    case TThreadPriority::tpLower: nice = 5; break;
    default: return;  // raising needs privileges a desktop program lacks
    }
    // On Linux the nice value belongs to the thread (its kernel task id).
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
}

void TZavThread::ThreadMain()
{
    ApplyPriority();
    try {
        Execute();
    } catch (...) {
        // An exception ends the thread; the pool replaces a worker that ended
        // this way when it next grows.
    }
    m_ended.store(true);
    try {
        DoTerminate();
    } catch (...) {
    }
}

void TZavThread::DoTerminate()
{
    PoolAccess access(*this);
    if (!access)
        return;
    TCustomThreadPool* pool = access.pool();
    const ThreadPtr self = shared_from_this();
    if (!framework::synchronize([&] { pool->ThreadEnded(self); }))
        pool->DiscardThread(self);  // no user-interface thread any more
}

TZavThread::PoolAccess::PoolAccess(TZavThread& thread) : m_thread(thread), m_pool(nullptr)
{
    std::shared_ptr<PoolAnchor> anchor;
    {
        std::lock_guard lock(thread.m_startMutex);
        anchor = thread.m_anchor;
    }
    if (anchor)
        m_pool = anchor->Enter(thread);
}

TZavThread::PoolAccess::~PoolAccess()
{
    if (m_pool) {
        std::shared_ptr<PoolAnchor> anchor;
        {
            std::lock_guard lock(m_thread.m_startMutex);
            anchor = m_thread.m_anchor;
        }
        anchor->Leave(m_thread);
    }
}

}  // namespace work
