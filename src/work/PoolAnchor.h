#pragma once

#include <condition_variable>
#include <mutex>

namespace work {

class TCustomThreadPool;
class TZavThread;

// The link between a pool and its threads, shared by all of them so that it
// outlives each. A thread uses its pool only between Enter and Leave; the
// pool can cut one thread off (a thread it gave up waiting for) or all of
// them (the pool is being destroyed), and both wait until the threads
// concerned have left. Afterwards those threads never touch the pool again,
// whatever they were doing when it gave up on them.
class PoolAnchor {
public:
    explicit PoolAnchor(TCustomThreadPool* pool) : m_pool(pool) {}

    // The pool, or none when the thread has been cut off or the pool is gone.
    TCustomThreadPool* Enter(TZavThread& thread);
    void Leave(TZavThread& thread);
    // Both wait until the threads concerned have left, processing hand-offs
    // meanwhile when called on the user-interface thread. A thread never
    // waits for a hand-off while it is inside its pool, so they cannot
    // deadlock with a call running on the user-interface thread.
    void CutOff(TZavThread& thread);
    void Close();

    // For calls handed off to the user-interface thread, which is also the
    // thread that destroys pools: the pool while it is alive (and, for
    // PoolFor, while the thread has not been cut off), or none.
    TCustomThreadPool* Pool();
    TCustomThreadPool* PoolFor(TZavThread& thread);

private:
    template <class Predicate>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done);

    std::mutex m_mutex;
    std::condition_variable m_left;
    TCustomThreadPool* m_pool;
    int m_users = 0;
};

}  // namespace work
