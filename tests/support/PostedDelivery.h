#pragma once

// Waiting for what was posted to this thread, for tests that assert nothing
// more arrived: a call posted last, through the same queue, runs after
// everything posted before it, so the test waits for that instead of a while.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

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

}  // namespace testenv
