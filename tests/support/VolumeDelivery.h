#pragma once

// Waiting for what a volume's workers send to this thread, for tests that
// assert nothing more arrived. Only for test folders that link the platform
// library.
#include "platform/posix/VolumeWorkers.h"
#include "PostedDelivery.h"

#include <QString>
#include <QTest>

// Everything a volume's workers sent to this thread has arrived: they are
// idle, so they posted it all, and a call posted after that has run.
inline bool allDeliveredFrom(const QString& volume, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return platform::VolumeWorkers::busy(volume) == 0; }, timeoutMs)
           && testenv::deliverPosted(timeoutMs);
}
