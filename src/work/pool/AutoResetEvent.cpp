#include "work/pool/AutoResetEvent.h"

namespace work {

void TAutoResetEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_one();
}

void TAutoResetEvent::WakeAll()
{
    // Taking the mutex orders this after a waiter's check of its interrupt
    // condition, so the wake-up cannot fall between the check and the sleep.
    { std::lock_guard lock(m_mutex); }
    m_condition.notify_all();
}

bool TAutoResetEvent::WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& interrupted)
{
    std::unique_lock lock(m_mutex);
    m_condition.wait_for(lock, timeout, [&] { return m_signalled || (interrupted && interrupted()); });
    if (!m_signalled || (interrupted && interrupted()))
        return false;  // a terminated waiter leaves the signal to another
    m_signalled = false;
    return true;
}

}  // namespace work
