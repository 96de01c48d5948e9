#pragma once

#include "work/pool/PoolAnchor.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace work {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A pool's thread. It is created suspended (no system thread yet), starts
// when resumed, and frees itself when it ends: the running system thread
// holds a reference to its own object. At its end it hands itself to its
// pool on the user-interface thread (OnThreadEnded, then RemoveThread). It
// knows its pool only as an IThreadOwner.
class TZavThread : public std::enable_shared_from_this<TZavThread> {
public:
    TZavThread() = default;
    TZavThread(const TZavThread&) = delete;
    TZavThread& operator=(const TZavThread&) = delete;
    virtual ~TZavThread() = default;

    // Starts a suspended thread; false when the system refused a thread.
    bool Resume();
    bool Suspended() const { return !m_started.load(); }

    // Asks the thread to end; it polls Terminated.
    void Terminate() { m_terminated.store(true); }
    bool Terminated() const { return m_terminated.load(); }
    // Set once Execute has returned (or thrown).
    bool Ended() const { return m_ended.load(); }

    bool Paused() const { return m_paused.load(); }
    virtual void SetPaused(bool paused) { m_paused.store(paused); }

    // Sleeps in 100 ms steps while paused and not terminated; returns
    // whether the thread is terminated.
    bool WaitWhilePaused() const;

    // Applied when the thread starts. Linux lets a process lower a thread's
    // priority but not raise it, so only the priorities below normal act.
    void SetPriority(TThreadPriority priority) { m_priority.store(priority); }
    TThreadPriority Priority() const { return m_priority.load(); }

protected:
    // The thread's work; an exception ends the thread.
    virtual void Execute() = 0;
    // The end-of-thread step: hands the thread to its pool.
    virtual void DoTerminate();

    // The link to the pool; none before the thread was added to one.
    std::shared_ptr<PoolAnchor> Anchor() const;

    // Holds the pool for the thread while it is in scope; empty when the
    // thread has been cut off from its pool or has none. Never wait for the
    // user-interface thread while holding one: hand-offs are made outside.
    class PoolAccess {
    public:
        explicit PoolAccess(TZavThread& thread);
        ~PoolAccess();
        PoolAccess(const PoolAccess&) = delete;
        PoolAccess& operator=(const PoolAccess&) = delete;
        IThreadOwner* pool() const { return m_pool; }
        explicit operator bool() const { return m_pool != nullptr; }

    private:
        TZavThread& m_thread;
        IThreadOwner* m_pool;
    };

private:
    friend class TCustomThreadPool;

    void ThreadMain();
    void ApplyPriority();

    std::atomic<bool> m_started{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_paused{false};
    std::atomic<TThreadPriority> m_priority{TThreadPriority::tpNormal};
    mutable std::mutex m_startMutex;
    // Set by the pool before the thread starts.
    std::shared_ptr<PoolAnchor> m_anchor;
    // Guarded by the anchor's mutex.
    PoolMembership m_membership;
};

using ThreadPtr = std::shared_ptr<TZavThread>;

}  // namespace work
