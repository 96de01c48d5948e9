#pragma once

// What a pool's thread needs of the pool that owns it: the two end-of-thread
// steps. Declared below the thread so that the thread never includes its
// pool; TCustomThreadPool implements it.
//
// Threads: a thread calls these only through its anchor (PoolAnchor), which
// keeps the owner alive for the call. Failures: none of its own.

#include <memory>

namespace work {

class TZavThread;

class IThreadOwner {
public:
    // The end hand-off of a thread, on the user-interface thread.
    virtual void ThreadEnded(const std::shared_ptr<TZavThread>& thread) = 0;
    // Takes a thread off the list without stopping it or raising events;
    // used when no user-interface thread is left to take the hand-off.
    virtual void DiscardThread(const std::shared_ptr<TZavThread>& thread) = 0;

protected:
    virtual ~IThreadOwner() = default;
};

}  // namespace work
