/*
 * Counts the threads that are inside their pool, and lets the pool forbid further entry and wait
 * for those inside to leave. Enter and Leave change both the anchor-wide count and the per-thread
 * count under one mutex. CutOff and Close set their barrier first, then wait on m_left until the
 * relevant count reaches zero.
 */
#include "work/pool/PoolAnchor.h"

#include "framework/Handoff.h"

#include <chrono>

namespace work {

IThreadOwner* PoolAnchor::Enter(PoolMembership& thread)
{
    std::lock_guard lock(m_mutex);
    if (!m_pool || thread.cutOff)
        return nullptr;
    ++m_users;
    ++thread.poolUses;
    return m_pool;
}

IThreadOwner* PoolAnchor::Pool()
{
    std::lock_guard lock(m_mutex);
    return m_pool;
}

IThreadOwner* PoolAnchor::PoolFor(PoolMembership& thread)
{
    std::lock_guard lock(m_mutex);
    return thread.cutOff ? nullptr : m_pool;
}

void PoolAnchor::Leave(PoolMembership& thread)
{
    {
        std::lock_guard lock(m_mutex);
        --m_users;
        --thread.poolUses;
    }
    m_left.notify_all();
}

template <class Predicate>
void PoolAnchor::WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done)
{
    if (!framework::isUiThread()) {
        m_left.wait(lock, done);
        return;
    }
    // The mutex is released around the hand-offs because a hand-off may call Pool or PoolFor,
    // which take the same mutex.
    while (!done()) {
        m_left.wait_for(lock, std::chrono::milliseconds(5), done);
        lock.unlock();
        framework::runPendingHandoffs();
        lock.lock();
    }
}

void PoolAnchor::CutOff(PoolMembership& thread)
{
    std::unique_lock lock(m_mutex);
    thread.cutOff = true;
    WaitUntil(lock, [&] { return thread.poolUses == 0; });
}

void PoolAnchor::Close()
{
    std::unique_lock lock(m_mutex);
    m_pool = nullptr;
    WaitUntil(lock, [&] { return m_users == 0; });
}

}  // namespace work
