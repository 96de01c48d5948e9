/*
 * Keeps a list of worker threads under m_lock and stops, limits, pauses and removes them. A thread
 * normally leaves the list through its end hand-off on the user-interface thread (ThreadEnded,
 * then RemoveThread), so every waiting loop runs pending hand-offs when it is on that thread. A
 * thread that does not end within HardStopTimeout is taken off the list and cut off through the
 * shared anchor. Once ShutDown has closed the anchor, no thread can enter the pool again.
 */
#include "work/pool/ThreadPool.h"

#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/Handoff.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <thread>

namespace work {
namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void runHandoffsIfUiThread()
{
    if (framework::isUiThread())
        framework::runPendingHandoffs();
}

}  // namespace

// A null environment falls back to the real machine; four processors give a limit of 14.
TCustomThreadPool::TCustomThreadPool(std::shared_ptr<IPoolEnvironment> environment)
    : m_environment(environment ? std::move(environment) : SystemPoolEnvironment()),
      m_anchor(std::make_shared<PoolAnchor>(this)),
      m_threadLimit(m_environment->ProcessorCount() * 3 + 2)
{
}

TCustomThreadPool::~TCustomThreadPool()
{
    ShutDown();
}

void TCustomThreadPool::ShutDown()
{
    // Threads are stopped before the anchor closes because Close waits until no thread is inside
    // the pool.
    m_closing.store(true);
    TerminateAllThreads(true);
    m_anchor->Close();
}

void TCustomThreadPool::SetOnThreadEnded(ThreadEvent event)
{
    std::lock_guard lock(m_lock);
    m_onThreadEnded = std::move(event);
}

void TCustomThreadPool::SetOnAllThreadsEnded(PoolEvent event)
{
    std::lock_guard lock(m_lock);
    m_onAllThreadsEnded = std::move(event);
}

void TCustomThreadPool::SetThreadLimit(int limit)
{
    if (limit == m_threadLimit.load())
        return;
    m_threadLimit.store(limit);
    std::lock_guard lock(m_lock);
    // Running threads keep their list order: the first `limit` stay and later ones are terminated,
    // then suspended ones are resumed until the limit is met. With limit 3, two running threads
    // and two suspended ones, only the first suspended thread is resumed.
    int running = 0;
    bool stopped = false;
    for (const ThreadPtr& t : m_threads) {
        if (t->Suspended())
            continue;
        if (running < limit) {
            ++running;
        } else {
            t->Terminate();
            stopped = true;
        }
    }
    if (stopped)
        WakeThreads();
    for (const ThreadPtr& t : m_threads) {
        if (running >= limit)
            break;
        if (t->Suspended() && t->Resume())
            ++running;
    }
}

void TCustomThreadPool::SetPaused(bool paused)
{
    m_paused.store(paused);
    std::lock_guard lock(m_lock);
    for (const ThreadPtr& t : m_threads)
        t->SetPaused(paused);
}

void TCustomThreadPool::AddThread(const ThreadPtr& thread)
{
    if (!thread)
        return;
    std::lock_guard lock(m_lock);
    if (HasThreadLocked(thread.get()))
        throw framework::EAssertionFailed(QStringLiteral("A thread was added a second time to the thread pool"));
    m_threads.push_back(thread);
    {
        std::lock_guard startLock(thread->m_startMutex);
        thread->m_anchor = m_anchor;
    }
    thread->SetPriority(ThreadPriority());
    // A pool that was paused before this thread was added passes the pause on here, since
    // SetPaused reaches only threads already in the list.
    if (Paused())
        thread->SetPaused(true);
    ThreadInserted(thread);
}

bool TCustomThreadPool::RemoveFromList(const TZavThread* thread, bool* emptied)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find_if(m_threads.begin(), m_threads.end(),
                                 [&](const ThreadPtr& t) { return t.get() == thread; });
    if (it == m_threads.end())
        return false;
    m_threads.erase(it);
    *emptied = m_threads.empty();
    return true;
}

void TCustomThreadPool::RemoveThread(const ThreadPtr& thread)
{
    if (!thread)
        return;
    if (!thread->Ended()) {
        StopThreadAndWait(thread);
        return;
    }
    bool emptied = false;
    if (RemoveFromList(thread.get(), &emptied) && emptied)
        AllThreadsEnded();
}

void TCustomThreadPool::AllThreadsEnded()
{
    PoolEvent event;
    {
        std::lock_guard lock(m_lock);
        event = m_onAllThreadsEnded;
    }
    // The copied event runs without m_lock held, through framework::synchronize.
    if (event)
        framework::synchronize([&] { framework::guarded([&] { event(*this); }); });
    m_stopping.store(false);
}

void TCustomThreadPool::ThreadEnded(const ThreadPtr& thread)
{
    ThreadEvent event;
    {
        std::lock_guard lock(m_lock);
        event = m_onThreadEnded;
    }
    if (event)
        framework::guarded([&] { event(*thread); });
    RemoveThread(thread);
}

void TCustomThreadPool::DiscardThread(const ThreadPtr& thread)
{
    bool emptied = false;
    // AllThreadsEnded is not called, even when this empties the list.
    RemoveFromList(thread.get(), &emptied);
}

void TCustomThreadPool::StopThreadAndWait(const ThreadPtr& thread)
{
    if (!thread)
        return;
    m_stopping.store(true);
    // An ended thread is removed by its end hand-off, so on the user-interface thread running the
    // pending hand-offs is all that is left to do.
    if (thread->Ended()) {
        runHandoffsIfUiThread();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        StopThread(*thread);
        WakeThreads();
    }
    // A suspended thread could not end, so it is resumed.
    if (thread->Suspended())
        thread->Resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HardStopTimeout());
    while (HasThread(thread.get()) && std::chrono::steady_clock::now() < deadline) {
        // On the user-interface thread the end hand-off that removes the thread must run here, or
        // the loop would wait out the whole timeout.
        runHandoffsIfUiThread();
        sleepMs(5);
    }
    bool emptied = false;
    // False means the thread left the list in time; true means it was given up, so it is cut off,
    // which waits until it has left its pool.
    if (!RemoveFromList(thread.get(), &emptied))
        return;
    // Given up: see the class comment.
    m_anchor->CutOff(thread->m_membership);
    ThreadAbandoned(*thread);
    if (emptied)
        AllThreadsEnded();
}

void TCustomThreadPool::TerminateStep(bool wait)
{
    const bool hadThreads = Count() > 0;
    if (hadThreads) {
        m_stopping.store(true);
        std::lock_guard lock(m_lock);
        // Every thread gets its stop request before any is waited for, so they all wind down
        // together.
        for (auto i = m_threads.size(); i-- > 0;) {
            const ThreadPtr& t = m_threads[i];
            StopThread(*t);
            if (t->Suspended())
                t->Resume();
        }
        WakeThreads();
    }
    // Without waiting, or with no threads, only the stop requests are made.
    if (!wait || !hadThreads)
        return;
    sleepMs(20);
    runHandoffsIfUiThread();
    // Thread(0) answers null once the list is empty, which ends the loop; each pass waits for the
    // first thread to leave or be given up.
    for (;;) {
        const ThreadPtr first = Thread(0);
        if (!first)
            break;
        StopThreadAndWait(first);
        // An ended thread leaves the list through its end hand-off, which
        // may not have been queued yet.
        if (first->Ended() && HasThread(first.get()))
            sleepMs(1);
    }
    sleepMs(1);
    runHandoffsIfUiThread();
}

void TCustomThreadPool::TerminateAllThreads(bool wait)
{
    TerminateStep(wait);
}

int TCustomThreadPool::Count() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_threads.size());
}

int TCustomThreadPool::RunningThreadCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(
        std::count_if(m_threads.begin(), m_threads.end(), [](const ThreadPtr& t) { return !t->Suspended(); }));
}

ThreadPtr TCustomThreadPool::FirstSuspendedThread() const
{
    std::lock_guard lock(m_lock);
    for (const ThreadPtr& t : m_threads)
        if (t->Suspended())
            return t;
    return nullptr;
}

ThreadPtr TCustomThreadPool::Thread(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_threads.size()))
        return nullptr;
    return m_threads[static_cast<std::size_t>(index)];
}

bool TCustomThreadPool::HasThread(const TZavThread* thread) const
{
    std::lock_guard lock(m_lock);
    return HasThreadLocked(thread);
}

bool TCustomThreadPool::HasThreadLocked(const TZavThread* thread) const
{
    return std::any_of(m_threads.begin(), m_threads.end(), [&](const ThreadPtr& t) { return t.get() == thread; });
}

}  // namespace work
