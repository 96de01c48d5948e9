#include "work/pool/ZavThread.h"

#include "framework/Handoff.h"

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

std::shared_ptr<PoolAnchor> TZavThread::Anchor() const
{
    std::lock_guard lock(m_startMutex);
    return m_anchor;
}

void TZavThread::DoTerminate()
{
    const std::shared_ptr<PoolAnchor> anchor = Anchor();
    if (!anchor)
        return;
    const ThreadPtr self = shared_from_this();
    const bool handedOff = framework::synchronize([&] {
        if (IThreadOwner* pool = anchor->PoolFor(self->m_membership))
            pool->ThreadEnded(self);
    });
    if (!handedOff) {
        // No user-interface thread any more: leave the list quietly.
        PoolAccess access(*this);
        if (access)
            access.pool()->DiscardThread(self);
    }
}

TZavThread::PoolAccess::PoolAccess(TZavThread& thread) : m_thread(thread), m_pool(nullptr)
{
    if (const std::shared_ptr<PoolAnchor> anchor = thread.Anchor())
        m_pool = anchor->Enter(thread.m_membership);
}

TZavThread::PoolAccess::~PoolAccess()
{
    if (m_pool)
        m_thread.Anchor()->Leave(m_thread.m_membership);
}

}  // namespace work
