/*
 * Tracks the file jobs that are running, for a view that lists them. Each job gets an id from add,
 * receives progress through update, and leaves through remove; every change emits changed, and
 * removing the last job also emits finished. A rate and a time-left estimate come from a sliding
 * window of (time, bytes) samples kept per job, which pausing clears. setPaused and cancel update
 * a job's state and forward to the job's own control callbacks. The static text helpers format
 * amounts, rates and titles.
 */
#include "controls/fileops/FileJobs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

// Sizes as a desktop's file manager shows them: powers of 1000, one
// decimal where it says something ("1.5 kB", "120 MB").
QString sizeText(qint64 bytes)
{
    const QLocale locale;
    // Formats in powers of 1000 with one decimal, then drops a zero decimal: "120.0 MB" becomes
    // "120 MB", while "1.5 kB" stays, using the locale's own decimal point.
    QString text = locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    text.replace(locale.decimalPoint() + QStringLiteral("0 "), QStringLiteral(" "));
    return text;
}

}  // namespace

FileJobs::FileJobs(QObject* parent) : QObject(parent) {}

FileJobs::~FileJobs() = default;

FileJobs::Entry* FileJobs::find(int id)
{
    for (Entry& entry : m_jobs)
        if (entry.job.id == id)
            return &entry;
    return nullptr;
}

const FileJobs::Job* FileJobs::job(int id) const
{
    for (const Entry& entry : m_jobs)
        if (entry.job.id == id)
            return &entry.job;
    return nullptr;
}

QList<int> FileJobs::ids() const
{
    QList<int> list;
    for (const Entry& entry : m_jobs)
        list.append(entry.job.id);
    return list;
}

qint64 FileJobs::clockMs()
{
    // Shared by all callers and started on the first call; the times it returns are only compared
    // with one another.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

QList<int> FileJobs::shown(qint64 nowMs) const
{
    QList<int> list;
    for (const Entry& entry : m_jobs)
        if (nowMs - entry.job.startedMs >= kShowAfterMs)
            list.append(entry.job.id);
    return list;
}

int FileJobs::add(platform::FileOperationKind kind, const QString& title, qint64 nowMs, Controls controls)
{
    Entry entry;
    // Ids start at 1 and only grow, so an id is not reused within this object.
    entry.job.id = ++m_lastId;
    entry.job.kind = kind;
    entry.job.title = title;
    entry.job.startedMs = nowMs;
    entry.controls = std::move(controls);
    m_jobs.push_back(std::move(entry));
    emit changed();
    return m_lastId;
}

void FileJobs::update(int id, const platform::FileOperationProgress& progress, qint64 nowMs)
{
    Entry* entry = find(id);
    // An unknown id, such as that of a job already removed, is ignored.
    if (!entry)
        return;
    entry->job.progress = progress;
    // No samples are taken while paused, so the time spent paused never enters the rate.
    if (!entry->job.paused) {
        entry->samples.push_back({nowMs, progress.bytesDone});
        // Front samples are dropped while the second one is already at least kRateWindowMs old, so
        // the oldest sample kept is the newest one at or before the window's start and the rate
        // spans at least the whole window once there is enough history; two samples are always
        // kept.
        while (entry->samples.size() > 2 && nowMs - entry->samples[1].ms >= kRateWindowMs)
            entry->samples.pop_front();
    }
    measure(*entry);
    emit changed();
}

void FileJobs::measure(Entry& entry)
{
    Job& job = entry.job;
    // Defaults to "unknown" (rate 0, secondsLeft -1) unless two samples show both time and bytes
    // moving forward.
    job.bytesPerSecond = 0;
    job.secondsLeft = -1;
    if (job.paused || entry.samples.size() < 2)
        return;
    const Sample& first = entry.samples.front();
    const Sample& last = entry.samples.back();
    if (last.ms <= first.ms || last.bytes <= first.bytes)
        return;
    // For example, samples {0 ms, 0 B} and {2000 ms, 10,000,000 B} give 5,000,000 B/s; with
    // 20,000,000 bytes left, ceil gives 4 seconds.
    job.bytesPerSecond = double(last.bytes - first.bytes) * 1000.0 / double(last.ms - first.ms);
    const qint64 left = std::max<qint64>(0, job.progress.bytesTotal - job.progress.bytesDone);
    job.secondsLeft = qint64(std::ceil(double(left) / job.bytesPerSecond));
}

void FileJobs::remove(int id)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [id](const Entry& e) { return e.job.id == id; });
    if (it == m_jobs.end())
        return;
    m_jobs.erase(it);
    emit changed();
    // changed is emitted before finished, so listeners see the empty list first.
    if (m_jobs.empty())
        emit finished();
}

void FileJobs::setPaused(int id, bool paused)
{
    Entry* entry = find(id);
    // A job that is being cancelled can no longer be paused or resumed.
    if (!entry || entry->job.paused == paused || entry->job.cancelling)
        return;
    entry->job.paused = paused;
    // A rate measured across a pause would count the pause as slow work.
    entry->samples.clear();
    // With the samples cleared, measure shows the rate as unknown until two new updates arrive.
    measure(*entry);
    const std::function<void()>& call = paused ? entry->controls.pause : entry->controls.resume;
    if (call)
        call();
    emit changed();
}

void FileJobs::cancel(int id)
{
    Entry* entry = find(id);
    if (!entry || entry->job.cancelling)
        return;
    // The flag makes a second cancel a no-op and blocks later pause requests.
    entry->job.cancelling = true;
    entry->job.paused = false;
    measure(*entry);
    if (entry->controls.cancel)
        entry->controls.cancel();
    emit changed();
}

void FileJobs::cancelAll()
{
    // Iterates over a snapshot of the ids, not over m_jobs, while cancel callbacks run.
    for (const int id : ids())
        cancel(id);
}

QString FileJobs::amountText(const platform::FileOperationProgress& progress)
{
    QStringList parts;
    // For example "3 of 10 items - 1.5 MB of 4 MB"; a part with a zero total is left out, and an
    // empty string comes back when both totals are zero.
    if (progress.itemsTotal > 0)
        parts << tr("%1 of %2 items").arg(progress.itemsDone).arg(progress.itemsTotal);
    if (progress.bytesTotal > 0)
        parts << tr("%1 of %2").arg(sizeText(progress.bytesDone), sizeText(progress.bytesTotal));
    return parts.join(QStringLiteral(" - "));
}

QString FileJobs::rateText(const Job& job)
{
    // Cancelling takes precedence over paused, and paused over any rate.
    if (job.cancelling)
        return tr("Cancelling...");
    if (job.paused)
        return tr("Paused");
    if (job.bytesPerSecond <= 0)
        return {};
    const QString rate = tr("%1/s").arg(sizeText(qint64(job.bytesPerSecond)));
    if (job.secondsLeft < 0)
        return rate;
    QString left;
    // Minutes are rounded up: 61 s shows "2 min left", and 3700 s shows "1 h 2 min left" because
    // the remaining 100 s round up to 2.
    if (job.secondsLeft < 60)
        left = job.secondsLeft == 1 ? tr("1 second left") : tr("%1 seconds left").arg(job.secondsLeft);
    else if (job.secondsLeft < 3600)
        left = tr("%1 min left").arg((job.secondsLeft + 59) / 60);
    else
        left = tr("%1 h %2 min left").arg(job.secondsLeft / 3600).arg((job.secondsLeft % 3600 + 59) / 60);
    return rate + QStringLiteral(" - ") + left;
}

QString FileJobs::titleOf(const platform::FileOperationRequest& request)
{
    const int count = int(request.sources.size());
    // One source shows as its quoted file name, any other count as "N items".
    const QString what = count == 1 ? QStringLiteral("\"%1\"").arg(QFileInfo(request.sources.first()).fileName())
                                    : tr("%1 items").arg(count);
    // Falls back to the whole destination when it has no file name, as with a path ending in a
    // separator.
    const QString where = QFileInfo(request.destination).fileName().isEmpty() ? request.destination
                                                                            : QFileInfo(request.destination).fileName();
    switch (request.kind) {
    case platform::FileOperationKind::Copy:
        return tr("Copying %1 to \"%2\"").arg(what, where);
    case platform::FileOperationKind::Move:
        return tr("Moving %1 to \"%2\"").arg(what, where);
    case platform::FileOperationKind::Delete:
        return request.flags.toTrash ? tr("Moving %1 to the Trash").arg(what) : tr("Deleting %1").arg(what);
    case platform::FileOperationKind::Rename:
        return tr("Renaming %1").arg(what);
    }
    // Reached only for a kind outside the four cases.
    return what;
}

}  // namespace controls
