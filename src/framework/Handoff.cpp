#include "framework/Handoff.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace framework {
namespace {

struct Request {
    enum class State { Queued, Running, Done, Dropped };
    const std::function<void()>* call = nullptr;
    std::exception_ptr error;
    State state = State::Queued;
    // One per waiting worker, so finishing a call wakes only its worker.
    std::condition_variable finished;
};

// Process-wide hand-off state. Workers only ever touch it under `mutex`; the
// wake-up goes through an eventfd watched on the user-interface thread, so no
// Qt object is used across threads (and ThreadSanitizer sees every ordering).
struct HandoffState {
    std::mutex mutex;
    std::deque<Request*> queue;
    bool open = false;
    bool uiThreadKnown = false;
    std::thread::id uiThread;
    bool wakePending = false;
    int wakeFd = -1;
    QSocketNotifier* notifier = nullptr;  // user-interface thread only
};

// Never destroyed: a worker that outlives main() must still find a valid
// mutex, and it then finds the hand-off closed.
HandoffState& state()
{
    static HandoffState* s = new HandoffState;
    return *s;
}

void drainWakeFd(int fd)
{
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

void onWake()
{
    HandoffState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.wakePending = false;
        if (s.wakeFd >= 0)
            drainWakeFd(s.wakeFd);
    }
    runPendingHandoffs();
}

// Runs while the application object is destroyed: calls still queued can no
// longer reach a user-interface thread, so their workers are released.
void closeHandoff()
{
    HandoffState& s = state();
    QSocketNotifier* notifier = nullptr;
    {
        std::lock_guard lock(s.mutex);
        s.open = false;
        // Notified under the lock: a woken worker destroys its request.
        for (Request* r : s.queue) {
            r->state = Request::State::Dropped;
            r->finished.notify_one();
        }
        s.queue.clear();
        notifier = s.notifier;
        s.notifier = nullptr;
    }
    delete notifier;
}

void startHandoff() { initHandoff(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startHandoff)

void initHandoff()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    HandoffState& s = state();
    std::unique_lock lock(s.mutex);
    s.uiThreadKnown = true;
    s.uiThread = std::this_thread::get_id();
    if (s.open)
        return;
    if (s.wakeFd < 0)
        s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s.wakeFd < 0)
        return;  // without a wake-up the hand-off stays closed: workers get false
    s.notifier = new QSocketNotifier(s.wakeFd, QSocketNotifier::Read);
    QObject::connect(s.notifier, &QSocketNotifier::activated, s.notifier, [] { onWake(); });
    s.open = true;
    s.wakePending = false;
    lock.unlock();
    // Post routines run once per application object, so register every time.
    qAddPostRoutine(closeHandoff);
}

bool isUiThread()
{
    HandoffState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.uiThreadKnown)
            return s.uiThread == std::this_thread::get_id();
    }
    initHandoff();
    std::lock_guard lock(s.mutex);
    return s.uiThreadKnown && s.uiThread == std::this_thread::get_id();
}

bool synchronize(const std::function<void()>& f)
{
    if (!f)
        return true;
    if (isUiThread()) {
        f();
        return true;
    }
    HandoffState& s = state();
    Request request;
    request.call = &f;
    std::unique_lock lock(s.mutex);
    if (!s.open)
        return false;
    s.queue.push_back(&request);
    if (!s.wakePending) {
        s.wakePending = true;
        const std::uint64_t one = 1;
        // The counter cannot overflow here (one write per drained wake-up).
        [[maybe_unused]] ssize_t written = ::write(s.wakeFd, &one, sizeof one);
    }
    request.finished.wait(lock, [&] {
        return request.state == Request::State::Done || request.state == Request::State::Dropped;
    });
    if (request.state == Request::State::Dropped)
        return false;
    if (request.error)
        std::rethrow_exception(request.error);
    return true;
}

int runPendingHandoffs()
{
    if (!isUiThread())
        return 0;
    HandoffState& s = state();
    int count = 0;
    for (;;) {
        Request* request = nullptr;
        {
            std::lock_guard lock(s.mutex);
            if (s.queue.empty())
                break;
            request = s.queue.front();
            s.queue.pop_front();
            request->state = Request::State::Running;
        }
        std::exception_ptr error;
        try {
            (*request->call)();
        } catch (...) {
            // Never let it cross the event loop: the worker that asked for the
            // call rethrows it.
            error = std::current_exception();
        }
        {
            std::lock_guard lock(s.mutex);
            request->error = error;
            request->state = Request::State::Done;
            // Under the lock: once released, the worker may return and
            // destroy the request.
            request->finished.notify_one();
        }
        ++count;
    }
    return count;
}

int pendingHandoffCount()
{
    HandoffState& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.queue.size());
}

}  // namespace framework
