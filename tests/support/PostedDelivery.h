#pragma once

// Waiting for what was posted to this thread or is due from its timers, for
// tests that assert nothing more arrived: a marker sent last, the same way,
// is delivered after everything sent before it, so the test waits for that
// instead of a while.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <memory>

namespace testenv {

// Every call and event posted to this thread so far has been delivered.
// False when the marker call did not run within `timeoutMs`.
inline bool deliverPosted(int timeoutMs = 10000)
{
    auto arrived = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [arrived] { *arrived = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *arrived; }, timeoutMs);
}

// Every timer of this thread with an interval of at most `intervalMs` that
// was started before the call has fired, and what it posted has run. A
// thread's timers fire in the order they fall due, however late its loop
// turns, so one started now that falls due after them fires after them; a
// coarse timer may fall due up to 5% late, hence the margin. False when
// the marker did not fire within `timeoutMs` of falling due.
inline bool deliverTimers(int intervalMs, int timeoutMs = 10000)
{
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(intervalMs + intervalMs / 10 + 1, Qt::PreciseTimer, QCoreApplication::instance(),
                       [fired] { *fired = true; });
    return QTest::qWaitFor([&] { return *fired; }, intervalMs + timeoutMs) && deliverPosted(timeoutMs);
}

}  // namespace testenv
