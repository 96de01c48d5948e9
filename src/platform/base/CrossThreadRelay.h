#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// Runs calls posted from any thread on the thread the relay lives on, from
// its event loop, in the order they were posted.
//
// Qt's own queued functor calls hand the functor over inside Qt, whose
// atomics and mutexes ThreadSanitizer cannot see: it then reports the
// functor's captures as written on one thread and read or freed on another
// without order. Here the calls pass through a std::mutex, and the thread is
// woken by a plain event made under that mutex and never read before the
// receiving side has taken it, so every hand-over is visible.
class CrossThreadRelay : public QObject {
public:
    explicit CrossThreadRelay(QObject* parent = nullptr) : QObject(parent) {}
    ~CrossThreadRelay() override;

    // Any thread. Calls still queued when the relay is destroyed are dropped
    // (destroyed on the relay's thread, without running).
    void post(std::function<void()> call);
    // Drops the calls not yet run.
    void discard();

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
    bool m_wakePosted = false;
};

// A relay for threads that may outlive its owner (a detached thread stuck
// on a dead server): they hold it shared and post to it; once the owner
// closes it, on the relay's thread, posts are dropped. Calls already queued
// are dropped with it, so an owner that closes in its destructor is never
// called afterwards. The relay itself goes on a later turn of the event
// loop, so an owner may close from inside one of its calls.
class ClosableRelay {
public:
    // Made on the thread that is to run the calls.
    ClosableRelay();
    ~ClosableRelay();
    ClosableRelay(const ClosableRelay&) = delete;
    ClosableRelay& operator=(const ClosableRelay&) = delete;

    // Any thread.
    void post(std::function<void()> call);
    // The relay's thread.
    void close();

private:
    std::mutex m_lock;
    CrossThreadRelay* m_relay;
};

}  // namespace platform
