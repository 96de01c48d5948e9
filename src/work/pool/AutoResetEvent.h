#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace work {

// An auto-reset event: Set wakes at most one waiter, and the waiter that
// wakes consumes the signal. WakeAll only makes waiters look at their
// interrupt condition again (a terminated worker must not sleep out its
// timeout).
class TAutoResetEvent {
public:
    void Set();
    void WakeAll();
    // Waits up to `timeout` for the signal; true when it was consumed. Stops
    // early without consuming when `interrupted` answers true.
    bool WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& interrupted);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

}  // namespace work
