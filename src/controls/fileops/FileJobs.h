#pragma once

#include "platform/fileops/FileOperationTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

namespace controls {

// The file work running in the background, one job per operation, as the
// job tracker shows it: its title, items and bytes done of their totals,
// the name being worked on, the rate over the last few seconds and the
// time left, paused or not. The runner adds and updates jobs; the tracker
// reads them and passes Pause, Resume and Cancel on. Times are
// milliseconds of a steady clock handed in by the caller, so the figures
// follow from the progress alone. User-interface thread only.
class FileJobs : public QObject {
    Q_OBJECT
public:
    // What the tracker's buttons do to the job's operation.
    struct Controls {
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> cancel;
    };

    struct Job {
        int id = 0;
        platform::FileOperationKind kind = platform::FileOperationKind::Copy;
        QString title;
        platform::FileOperationProgress progress;
        qint64 startedMs = 0;
        bool paused = false;
        bool cancelling = false;  // Cancel pressed; the job is cleaning up
        double bytesPerSecond = 0;  // 0 while unknown or paused
        qint64 secondsLeft = -1;    // -1 while unknown
    };

    // The steady clock the runner and the tracker hand in, in milliseconds.
    static qint64 clockMs();

    // Work shorter than this never shows in the tracker.
    static constexpr qint64 kShowAfterMs = 500;
    // The rate is measured over this recent stretch of the work.
    static constexpr qint64 kRateWindowMs = 5000;

    explicit FileJobs(QObject* parent = nullptr);
    ~FileJobs() override;

    int add(platform::FileOperationKind kind, const QString& title, qint64 nowMs, Controls controls);
    void update(int id, const platform::FileOperationProgress& progress, qint64 nowMs);
    // The job's operation has ended.
    void remove(int id);

    void setPaused(int id, bool paused);
    void cancel(int id);
    void cancelAll();

    const Job* job(int id) const;
    QList<int> ids() const;
    // The jobs the tracker shows at `nowMs`: those running longer than
    // kShowAfterMs, in order of start.
    QList<int> shown(qint64 nowMs) const;
    bool isEmpty() const { return m_jobs.empty(); }

    // "3 of 20 items - 120 MB of 400 MB"
    static QString amountText(const platform::FileOperationProgress& progress);
    // "12.5 MB/s - 2 minutes left", "Paused", "" while nothing is known.
    static QString rateText(const Job& job);
    // The title of an operation: "Copying 3 items to Drawings".
    static QString titleOf(const platform::FileOperationRequest& request);

signals:
    // A job was added, updated or removed, or changed state.
    void changed();
    // The last job has ended.
    void finished();

private:
    struct Sample {
        qint64 ms;
        qint64 bytes;
    };
    struct Entry {
        Job job;
        Controls controls;
        std::deque<Sample> samples;
    };
    Entry* find(int id);
    static void measure(Entry& entry);

    std::deque<Entry> m_jobs;
    int m_lastId = 0;
};

}  // namespace controls
