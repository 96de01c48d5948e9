#pragma once

#include <QObject>

#include <deque>
#include <functional>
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

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
    bool m_wakePosted = false;
};

}  // namespace platform
