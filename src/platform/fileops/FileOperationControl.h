#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Cancel and pause of one running file operation, set from any thread. The
// operation calls check() where it may stop: a paused operation waits there
// until it is resumed or cancelled, so a pause never leaves a half-done
// step behind and a cancel always reaches a paused operation.
namespace platform {

class FileOperationControl {
public:
    void cancel()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_cancelled.store(true, std::memory_order_relaxed);
        }
        m_wake.notify_all();
    }
    void pause()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_paused.store(true, std::memory_order_relaxed);
    }
    void resume()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_paused.store(false, std::memory_order_relaxed);
        }
        m_wake.notify_all();
    }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool isPaused() const { return m_paused.load(std::memory_order_relaxed); }

    // Waits while paused; true when the operation is to stop.
    bool check() const
    {
        if (!m_paused.load(std::memory_order_relaxed))
            return isCancelled();
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait(lock, [this] {
            return !m_paused.load(std::memory_order_relaxed) || m_cancelled.load(std::memory_order_relaxed);
        });
        return isCancelled();
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_paused{false};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_wake;
};

}  // namespace platform
