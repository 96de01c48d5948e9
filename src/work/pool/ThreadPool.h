#pragma once

#include "work/pool/PoolEnvironment.h"
#include "work/pool/ThreadOwner.h"
#include "work/pool/ZavThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace work {

// A list of threads with a limit on how many run, and the stop protocol: a
// thread is asked to end and waited for (the user-interface thread keeps
// running hand-offs meanwhile); one that does not end within
// HardStopTimeout is given up. The list does not own its threads: each
// frees itself when it ends.
//
// Giving up on a thread: Windows kills such a thread. Killing a thread that
// may hold a lock or be inside an allocator is unsafe, so here it is cut off
// from the pool instead: removed from the list, never allowed to touch the
// pool again, and left to end on its own, keeping only its own object alive.
class TCustomThreadPool : public IThreadOwner {
public:
    using ThreadEvent = std::function<void(TZavThread& thread)>;
    using PoolEvent = std::function<void(TCustomThreadPool& pool)>;

    explicit TCustomThreadPool(std::shared_ptr<IPoolEnvironment> environment = nullptr);
    TCustomThreadPool(const TCustomThreadPool&) = delete;
    TCustomThreadPool& operator=(const TCustomThreadPool&) = delete;
    ~TCustomThreadPool() override;

    // Both run on the user-interface thread. An exception they throw is shown
    // in the error box: nobody else could handle it there.
    void SetOnThreadEnded(ThreadEvent event);
    void SetOnAllThreadsEnded(PoolEvent event);

    int ThreadLimit() const { return m_threadLimit.load(); }
    void SetThreadLimit(int limit);
    bool Paused() const { return m_paused.load(); }
    // Pauses or resumes every thread; threads added later start so.
    void SetPaused(bool paused);
    TThreadPriority ThreadPriority() const { return m_threadPriority.load(); }
    void SetThreadPriority(TThreadPriority priority) { m_threadPriority.store(priority); }
    std::uint32_t HardStopTimeout() const { return m_hardStopTimeout.load(); }
    void SetHardStopTimeout(std::uint32_t ms) { m_hardStopTimeout.store(ms); }
    bool Stopping() const { return m_stopping.load(); }

    virtual void AddThread(const ThreadPtr& thread);
    virtual void RemoveThread(const ThreadPtr& thread);
    virtual void TerminateAllThreads(bool wait);
    void StopThreadAndWait(const ThreadPtr& thread);

    int Count() const;
    int RunningThreadCount() const;
    ThreadPtr FirstSuspendedThread() const;
    ThreadPtr Thread(int index) const;
    bool HasThread(const TZavThread* thread) const;

protected:
    IPoolEnvironment& Environment() const { return *m_environment; }
    // Must be held to walk the list; recursive like a critical section.
    std::recursive_mutex& Lock() const { return m_lock; }
    const std::vector<ThreadPtr>& ThreadsLocked() const { return m_threads; }
    bool HasThreadLocked(const TZavThread* thread) const;
    void SetStopping(bool stopping) { m_stopping.store(stopping); }
    // The destructor of the most derived pool calls this first: no thread may
    // be added any more, every thread is stopped, and the pool waits until
    // none is still inside it.
    void ShutDown();
    bool Closing() const { return m_closing.load(); }
    // Takes a thread off the list without stopping it or raising events.
    void DiscardThread(const ThreadPtr& thread) override;

    // Hooks for a subclass.
    // A thread was inserted into the list (under the lock).
    virtual void ThreadInserted(const ThreadPtr&) {}
    // Asks a thread to end (under the lock).
    virtual void StopThread(TZavThread& thread) { thread.Terminate(); }
    // Wakes threads that wait for work so they see they are terminated.
    virtual void WakeThreads() {}
    // A thread was given up and cut off; it will never finish with the pool.
    virtual void ThreadAbandoned(TZavThread&) {}

private:
    // The end hand-off of a thread, on the user-interface thread.
    void ThreadEnded(const ThreadPtr& thread) override;
    bool RemoveFromList(const TZavThread* thread, bool* emptied);
    void AllThreadsEnded();
    void TerminateStep(bool wait);

    std::shared_ptr<IPoolEnvironment> m_environment;
    std::shared_ptr<PoolAnchor> m_anchor;
    mutable std::recursive_mutex m_lock;
    std::vector<ThreadPtr> m_threads;
    ThreadEvent m_onThreadEnded;
    PoolEvent m_onAllThreadsEnded;
    std::atomic<int> m_threadLimit;
    std::atomic<bool> m_paused{false};
    std::atomic<TThreadPriority> m_threadPriority{TThreadPriority::tpNormal};
    std::atomic<std::uint32_t> m_hardStopTimeout{3000};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_closing{false};
};

}  // namespace work
