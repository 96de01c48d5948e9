/*
 * Builds one row of widgets for each job that FileJobs::shown reports and refills every row from
 * the jobs on each refresh. A change signal from the jobs only starts m_timer. Each timeout calls
 * refresh, which drops rows of jobs no longer shown, makes rows for new ones, fills them all,
 * hides the strip when it has no rows, and stops the timer once FileJobs holds no job.
 * Pause/Resume and Cancel go straight to FileJobs and refresh at once. rowsChanged fires only when
 * rows were added or removed, so the window can read wantedHeight again.
 */
#include "controls/fileops/FileJobsStrip.h"

#include "controls/fileops/FileJobs.h"
#include "framework/ErrorBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

namespace {

// Height of one row in pixels. wantedHeight multiplies it by the row count.
constexpr int kRowHeight = 62;

}  // namespace

FileJobsStrip::FileJobsStrip(FileJobs* jobs, QWidget* parent)
    : QWidget(parent), m_jobs(jobs), m_clock(FileJobs::clockMs)
{
    setObjectName(QStringLiteral("FileJobsStrip"));
    setAccessibleName(tr("File work"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(2);
    // The strip starts hidden; refresh shows it once it has a row.
    hide();
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { framework::guarded([this] { refresh(); }); });
    if (m_jobs) {
        // A change only wakes the timer, which reads the jobs.
        connect(m_jobs, &FileJobs::changed, this, [this] {
            // A running timer is left alone, so a burst of changes still yields at most one
            // refresh per kRefreshMs.
            if (!m_timer.isActive())
                m_timer.start();
        });
    }
}

FileJobsStrip::~FileJobsStrip() = default;

int FileJobsStrip::wantedHeight() const
{
    if (m_rows.isEmpty())
        return 0;
    // The extra 4 matches the layout's top and bottom margins of 2 each; for example, three rows
    // want 3 * 62 + 4 = 190 pixels.
    return int(m_rows.size()) * kRowHeight + 4;
}

FileJobsStrip::Row FileJobsStrip::makeRow(int id)
{
    Row row;
    row.box = new QWidget(this);
    auto* outer = new QVBoxLayout(row.box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(1);
    auto* top = new QHBoxLayout;
    row.title = new QLabel(row.box);
    row.bar = new QProgressBar(row.box);
    // The bar counts in tenths of a percent, so fill can show 0.1% steps.
    row.bar->setRange(0, 1000);
    row.bar->setTextVisible(false);
    row.pause = new QPushButton(tr("Pause"), row.box);
    row.cancel = new QPushButton(tr("Cancel"), row.box);
    top->addWidget(row.title, 2);
    top->addWidget(row.bar, 3);
    top->addWidget(row.pause);
    top->addWidget(row.cancel);
    auto* bottom = new QHBoxLayout;
    row.amount = new QLabel(row.box);
    row.current = new QLabel(row.box);
    row.rate = new QLabel(row.box);
    // File names and titles are shown as plain text so that a name containing markup is never
    // rendered as rich text.
    row.current->setTextFormat(Qt::PlainText);
    row.title->setTextFormat(Qt::PlainText);
    bottom->addWidget(row.amount, 2);
    bottom->addWidget(row.current, 2);
    bottom->addWidget(row.rate, 1);
    outer->addLayout(top);
    outer->addLayout(bottom);
    m_layout->addWidget(row.box);
    // The buttons can outlive the FileJobs object, so the lambdas hold a QPointer and check it
    // before each call.
    QPointer<FileJobs> jobs = m_jobs;
    connect(row.pause, &QPushButton::clicked, this, [this, jobs, id] {
        framework::guarded([&] {
            // The toggle reads the job's current state at click time, so a click after the job has
            // gone only refreshes.
            if (const FileJobs::Job* job = jobs ? jobs->job(id) : nullptr)
                jobs->setPaused(id, !job->paused);
            // Refreshing right away updates the button text without waiting for the next timer
            // tick.
            refresh();
        });
    });
    connect(row.cancel, &QPushButton::clicked, this, [this, jobs, id] {
        framework::guarded([&] {
            if (jobs)
                jobs->cancel(id);
            refresh();
        });
    });
    row.box->show();
    return row;
}

void FileJobsStrip::fill(Row& row, int id)
{
    const FileJobs::Job* job = m_jobs->job(id);
    // The job may have been removed since shown() listed it; the row then keeps its last texts
    // until the next refresh drops it.
    if (!job)
        return;
    const platform::FileOperationProgress& p = job->progress;
    // Accessible names carry the job's title, so a screen reader tells the
    // rows apart; the texts shown stay short.
    row.box->setAccessibleName(job->title);
    row.title->setText(job->title);
    // Bytes are preferred, then items, then 0. For example, 120 MB of 400 MB gives 0.3: bar value
    // 300 and "30 percent".
    const double part = p.bytesTotal > 0 ? double(p.bytesDone) / double(p.bytesTotal)
                        : p.itemsTotal > 0 ? double(p.itemsDone) / double(p.itemsTotal)
                                           : 0.0;
    row.bar->setValue(qBound(0, int(part * 1000), 1000));
    row.bar->setAccessibleName(tr("Progress of %1").arg(job->title));
    row.bar->setAccessibleDescription(tr("%1 percent").arg(int(part * 100)));
    const QString amount = FileJobs::amountText(p);
    row.amount->setText(amount);
    row.amount->setAccessibleName(amount);
    // Only the last path component is shown; an empty current path means no item has been reached
    // yet.
    const QString current = p.current.isEmpty() ? tr("Preparing...") : QFileInfo(p.current).fileName();
    row.current->setText(current);
    row.current->setAccessibleName(tr("Now: %1").arg(current));
    const QString rate = FileJobs::rateText(*job);
    row.rate->setText(rate);
    row.rate->setAccessibleName(rate);
    row.pause->setText(job->paused ? tr("Resume") : tr("Pause"));
    row.pause->setAccessibleName(row.pause->text());
    row.pause->setAccessibleDescription(tr("%1 %2").arg(row.pause->text(), job->title));
    // Once Cancel was pressed, both buttons stay disabled while the job cleans up.
    row.pause->setEnabled(!job->cancelling);
    row.cancel->setAccessibleName(tr("Cancel"));
    row.cancel->setAccessibleDescription(tr("Cancel %1").arg(job->title));
    row.cancel->setEnabled(!job->cancelling);
}

void FileJobsStrip::refresh()
{
    // Without a FileJobs object, the empty list removes every row.
    const QList<int> shown = m_jobs ? m_jobs->shown(m_clock()) : QList<int>();
    bool rowsChangedNow = false;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting the box also deletes the labels, bar and buttons that are its children.
        delete it->box;
        it = m_rows.erase(it);
        rowsChangedNow = true;
    }
    for (const int id : shown) {
        if (!m_rows.contains(id)) {
            m_rows.insert(id, makeRow(id));
            rowsChangedNow = true;
        }
        // Every shown row is refilled on each tick, new or not, so rates and texts stay current.
        fill(m_rows[id], id);
    }
    setVisible(!m_rows.isEmpty());
    // The timer also brings in jobs that become due; it stops when none
    // is left.
    if (!m_jobs || m_jobs->isEmpty())
        m_timer.stop();
    if (rowsChangedNow)
        emit rowsChanged();
}

}  // namespace controls
