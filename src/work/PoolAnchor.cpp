/*
 * Guards the pool pointer shared by a pool's threads with one mutex. Enter and Leave count uses
 * both overall and per thread. CutOff and Close first refuse new entries, for one thread or for
 * all threads, then block on m_left until the matching count reaches zero.
 */
#include "work/PoolAnchor.h"

#include "framework/Handoff.h"
#include "work/ZavThread.h"

#include <chrono>

namespace work {

TCustomThreadPool* PoolAnchor::Enter(TZavThread& thread)
{
    std::lock_guard lock(m_mutex);
    // A refused thread gets null and takes no count, so it must not call Leave.
    if (!m_pool || thread.m_cutOff)
        return nullptr;
    ++m_users;
    ++thread.m_poolUses;
    return m_pool;
}

TCustomThreadPool* PoolAnchor::Pool()
{
    std::lock_guard lock(m_mutex);
    return m_pool;
}

TCustomThreadPool* PoolAnchor::PoolFor(TZavThread& thread)
{
    std::lock_guard lock(m_mutex);
    return thread.m_cutOff ? nullptr : m_pool;
}

void PoolAnchor::Leave(TZavThread& thread)
{
    {
        std::lock_guard lock(m_mutex);
        --m_users;
        --thread.m_poolUses;
    }
    // Notifies after the lock is released.
    m_left.notify_all();
}

template <class Predicate>
void PoolAnchor::WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done)
{
    if (!framework::isUiThread()) {
        m_left.wait(lock, done);
        return;
    }
    while (!done()) {
        // On the user-interface thread, waits at most 5 ms at a time. It unlocks while hand-offs
        // run, because a hand-off calling Pool or PoolFor would otherwise block on the held mutex.
        m_left.wait_for(lock, std::chrono::milliseconds(5), done);
        lock.unlock();
        framework::runPendingHandoffs();
        lock.lock();
    }
}

void PoolAnchor::CutOff(TZavThread& thread)
{
    std::unique_lock lock(m_mutex);
    // Set under the lock before waiting, so any later Enter for this thread returns null and
    // m_poolUses can only fall.
    thread.m_cutOff = true;
    WaitUntil(lock, [&] { return thread.m_poolUses == 0; });
}

void PoolAnchor::Close()
{
    std::unique_lock lock(m_mutex);
    m_pool = nullptr;
    WaitUntil(lock, [&] { return m_users == 0; });
}

}  // namespace work
