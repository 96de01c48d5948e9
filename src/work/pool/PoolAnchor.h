#pragma once

#include "work/pool/ThreadOwner.h"

#include <condition_variable>
#include <mutex>

namespace work {

// One thread's standing with its pool, kept inside the thread but read and
// written only by the anchor, under the anchor's mutex.
struct PoolMembership {
    bool cutOff = false;
    int poolUses = 0;
};

// The link between a pool and its threads, shared by all of them so that it
// outlives each. A thread uses its pool only between Enter and Leave; the
// pool can cut one thread off (a thread it gave up waiting for) or all of
// them (the pool is being destroyed), and both wait until the threads
// concerned have left. Afterwards those threads never touch the pool again,
// whatever they were doing when it gave up on them.
class PoolAnchor {
public:
    explicit PoolAnchor(IThreadOwner* pool) : m_pool(pool) {}

    // The pool, or none when the thread has been cut off or the pool is gone.
    IThreadOwner* Enter(PoolMembership& thread);
    void Leave(PoolMembership& thread);
    // Both wait until the threads concerned have left, processing hand-offs
    // meanwhile when called on the user-interface thread. A thread never
    // waits for a hand-off while it is inside its pool, so they cannot
    // deadlock with a call running on the user-interface thread.
    void CutOff(PoolMembership& thread);
    void Close();

    // For calls handed off to the user-interface thread, which is also the
    // thread that destroys pools: the pool while it is alive (and, for
    // PoolFor, while the thread has not been cut off), or none.
    IThreadOwner* Pool();
    IThreadOwner* PoolFor(PoolMembership& thread);

private:
    template <class Predicate>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Predicate done);

    std::mutex m_mutex;
    std::condition_variable m_left;
    IThreadOwner* m_pool;
    int m_users = 0;
};

}  // namespace work
