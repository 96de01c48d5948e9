/*
 * Starts each file operation in the background. It pairs a TZavFileOperationDialogs, which answers
 * the engine's questions, with a platform::FileOperationJob that runs the work and with a FileJobs
 * entry whose id also keys m_running. Progress goes to the tracker rather than to a progress
 * window. When the job reports its result, finish removes the entry, shows the summary, runs the
 * caller's completion and keeps the Running alive until the event loop turns. StopAll cancels
 * everything without running completions.
 */
#include "controls/fileops/FileOperationDialogRunner.h"

#include "controls/fileops/FileJobs.h"
#include "controls/fileops/FileOperationDialogs.h"
#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationEngineJob.h"

#include <QTimer>
#include <QWidget>

namespace controls {

namespace {

TZavOperationType operationOf(platform::FileOperationKind kind)
{
    switch (kind) {
    case platform::FileOperationKind::Copy:
        return otCopy;
    case platform::FileOperationKind::Move:
        return otMove;
    case platform::FileOperationKind::Delete:
        return otDelete;
    case platform::FileOperationKind::Rename:
        return otRename;
    }
    // Reached only for a kind outside the enum; the dialogs then use the copy wording.
    return otCopy;
}

}  // namespace

// One operation on its way: its questions, its job (declared after them:
// the job's thread, which calls the questions, is joined first).
struct DialogFileOperationRunner::Running {
    std::unique_ptr<TZavFileOperationDialogs> dialogs;
    std::unique_ptr<platform::FileOperationJob> job;
    platform::FileOperationDone done;
};

DialogFileOperationRunner::DialogFileOperationRunner(FileJobs* jobs) : m_jobs(jobs)
{
    if (!m_jobs) {
        // Without a FileJobs object given, the runner owns one, so m_jobs is never null after
        // construction.
        m_ownJobs = std::make_unique<FileJobs>();
        m_jobs = m_ownJobs.get();
    }
}

DialogFileOperationRunner::~DialogFileOperationRunner()
{
    StopAll();
}

void DialogFileOperationRunner::StopAll()
{
    // Destroying a job waits for its thread, which may wait for a question
    // or be paused: both are let go first.
    std::map<int, std::unique_ptr<Running>> running;
    // Emptying m_running first means a finish arriving during the stop finds no entry and runs no
    // completion.
    running.swap(m_running);
    // Every job is cancelled and every waiting question released before any join, so no thread
    // waits on another's question or pause while its join blocks.
    for (auto& [id, one] : running) {
        one->job->cancel();
        one->dialogs->Abandon();
    }
    for (auto& [id, one] : running) {
        // Resetting the job joins its thread; the dialogs are destroyed later with the Running,
        // after the thread that calls them is gone.
        one->job.reset();
        if (m_jobs)
            m_jobs->remove(id);
    }
}

void DialogFileOperationRunner::start(QWidget* owner, const platform::FileOperationRequest& request,
                                      platform::FileOperationDone done)
{
    auto running = std::make_unique<Running>();
    running->done = std::move(done);
    Running* raw = running.get();
    // The tracker entry is made first because its id keys m_running and the completion lambda. The
    // controls reach the job through raw, which stays valid while the Running lives.
    const int id = m_jobs->add(request.kind, FileJobs::titleOf(request), FileJobs::clockMs(),
                               FileJobs::Controls{[raw] { raw->job->pause(); }, [raw] { raw->job->resume(); },
                                                  [raw] {
                                                      raw->job->cancel();
                                                      raw->dialogs->Abandon();
                                                  }});
    raw->dialogs = std::make_unique<TZavFileOperationDialogs>(
        owner ? owner->window() : nullptr, operationOf(request.kind),
        request.flags.toTrash ? ShowOptionBit(soAllowUndo) : TZavShowOptions(0), QString(), [raw] {
            raw->job->cancel();
        });
    QPointer<FileJobs> jobs = m_jobs;
    // TrackProgress removes the dialogs' own progress window and sends progress to the tracker
    // instead; the QPointer skips updates once the tracker is gone.
    raw->dialogs->TrackProgress([jobs, id](const platform::FileOperationProgress& progress) {
        if (jobs)
            jobs->update(id, progress, FileJobs::clockMs());
    });
    raw->job = std::make_unique<platform::FileOperationJob>(
        *raw->dialogs, raw->dialogs.get(),
        [this, id](const platform::FileOperationResult& result) { finish(id, result); });
    // The Running is stored before the job starts, so a result reported at once still finds its
    // entry.
    m_running.emplace(id, std::move(running));
    raw->job->start(request);
}

void DialogFileOperationRunner::finish(int id, const platform::FileOperationResult& result)
{
    const auto it = m_running.find(id);
    // An id already taken by StopAll or an earlier finish is ignored.
    if (it == m_running.end())
        return;
    // A shared_ptr is used so that the zero-delay timer below can hold the Running until the event
    // loop runs, after the job's result call has returned.
    std::shared_ptr<Running> running(std::move(it->second));
    m_running.erase(it);
    if (m_jobs)
        m_jobs->remove(id);
    running->dialogs->ShowSummary(result);
    // done is moved out first so the completion can still run while the Running is freed later.
    const platform::FileOperationDone done = std::move(running->done);
    // The job is inside its own result call: it goes once that returned.
    QTimer::singleShot(0, m_jobs.data(), [running] {});
    if (done)
        framework::guarded([&] { done(result); });
}

}  // namespace controls
