#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>

// Measures how long the user-interface thread's event loop goes without
// turning: a timer asks to run every few milliseconds, and every gap much
// longer than that is a stall the user felt as a frozen window. Each stall
// of at least `threshold` ms is appended to a log as a line
// "<monotonic end in ms> <stall in ms>", so that a reader can tell which
// stalls came after a moment of its own (CLOCK_MONOTONIC, the clock of
// Python's time.monotonic()). UI thread only. A log that cannot be opened
// leaves the meter off.
namespace framework {

class StallMeter : public QObject {
public:
    // Starts metering into `logFile` when it is not empty.
    explicit StallMeter(const QString& logFile, int thresholdMs = 20, QObject* parent = nullptr);
    ~StallMeter() override;
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    bool isRunning() const { return m_log != nullptr; }
    static long long monotonicMs();

private:
    void tick();

    QTimer m_timer;
    std::FILE* m_log = nullptr;
    int m_threshold;
    long long m_last = 0;
};

}  // namespace framework
