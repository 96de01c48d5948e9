/*
 * Starts a 5 ms precise timer, but only when the log file opens. Each tick measures how much later
 * than due it came, and gaps at or above the threshold are appended and flushed at once.
 */
#include "framework/StallMeter.h"

#include <QFile>

#include <ctime>

namespace framework {

namespace {

constexpr int kTickMs = 5;

}  // namespace

StallMeter::StallMeter(const QString& logFile, int thresholdMs, QObject* parent)
    : QObject(parent), m_threshold(thresholdMs)
{
    if (logFile.isEmpty())
        return;
    // "a" appends to an existing log; "e" asks for close-on-exec.
    m_log = std::fopen(QFile::encodeName(logFile).constData(), "ae");
    if (!m_log)
        return;
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_last = monotonicMs();
    m_timer.start();
}

StallMeter::~StallMeter()
{
    if (m_log)
        std::fclose(m_log);
}

long long StallMeter::monotonicMs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void StallMeter::tick()
{
    const long long now = monotonicMs();
    // Example: ticks at 1000 and 1030 give a gap of 30 - 5 = 25 ms, which is logged under the
    // default 20 ms threshold.
    const long long gap = now - m_last - kTickMs;
    m_last = now;
    if (gap < m_threshold)
        return;
    std::fprintf(m_log, "%lld %lld\n", now, gap);
    std::fflush(m_log);
}

}  // namespace framework
