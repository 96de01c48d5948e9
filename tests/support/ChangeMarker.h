#pragma once

// For the test folders that link the platform layer: proves that every change
// report made before a point in a test has been delivered, so a test can
// check that nothing more arrives without sleeping for a guess.
//
// Every registration's reports are posted, in the order the service makes
// them, to relays on this (the UI) thread, whose posted events run first in,
// first out. A marker file made after the step under test is queued by the
// kernel after the step's own events, so when the marker's report arrives,
// every earlier report has run. A report that closes a batch may still follow
// the marker of that batch; a second marker, made only after the first one
// arrived, falls into a later batch and covers it.
//
// A registration that covers the whole Computer hears the markers as well:
// owns() tells them apart. UI thread only; flush() is false when a marker
// never came.

#include "platform/changes/ChangeService.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QObject>
#include <QTest>

namespace testenv {

class ChangeMarker {
public:
    ChangeMarker()
    {
        m_id = platform::ChangeService::instance().registerWatch(
            &m_context, m_folder.path(), false, platform::shcne::CREATE,
            [this](const platform::ChangeReportPtr& report) { m_arrived = m_arrived || report->path1 == m_expected; });
    }
    ~ChangeMarker() { platform::ChangeService::instance().deregister(m_id); }
    ChangeMarker(const ChangeMarker&) = delete;
    ChangeMarker& operator=(const ChangeMarker&) = delete;

    bool flush(int timeoutMs = 5000)
    {
        if (!m_id)
            return false;
        for (int round = 0; round < 2; ++round) {
            m_arrived = false;
            m_expected = m_folder.createFile(QStringLiteral("marker%1").arg(++m_count));
            if (!QTest::qWaitFor([this] { return m_arrived; }, timeoutMs))
                return false;
        }
        return true;
    }

    bool owns(const QString& path) const { return path.startsWith(m_folder.path() + QLatin1Char('/')); }

private:
    TempTree m_folder;
    QObject m_context;
    unsigned m_id = 0;
    QString m_expected;
    bool m_arrived = false;
    int m_count = 0;
};

}  // namespace testenv
