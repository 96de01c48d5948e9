/*
 * Holds the shared state of one operation: its cancel state, its failure record and questions, and
 * its progress reports. askErrorAbout asks the question or reuses a remembered "for all" answer. A
 * Retry returns Ok so the caller repeats its step; any other answer records every path and, on
 * Cancel or a raised cancel flag, stops the run. resultCode keeps the first code set, whether it
 * comes from a failure or a cancel.
 */
#include "platform/fileops/FileOperationRunState_p.h"

#include "platform/posix/FileNameCodec.h"

namespace platform::fileops {

RunState::RunState(FileOperationQuestions& questions, const FileOperationRequest& request,
                   const FileOperationControl& control, RunSettings settings)
    : m_questions(questions), m_request(request), m_control(control), m_settings(settings)
{
}

RunState::~RunState() = default;

QString RunState::shown(const QByteArray& path) { return decodeFileName(path); }

bool RunState::cancelled()
{
    // Once stopped, the control flag is no longer polled.
    if (!m_stop && cancelRequested())
        stopCancelled();
    return m_stop;
}

void RunState::stopCancelled()
{
    m_stop = true;
    m_result.aborted = true;
    // A cancel after a failure keeps that failure's code.
    if (!m_result.resultCode)
        m_result.resultCode = ECANCELED;
}

void RunState::recordFailure(const QByteArray& path, int error)
{
    m_result.failed.append(shown(path));
    if (!m_result.resultCode)
        m_result.resultCode = error ? error : EIO;
}

Status RunState::askError(const QByteArray& path, const QString& message, int error, bool canRetry)
{
    return askErrorAbout({path}, message, error, canRetry);
}

Status RunState::askErrorAbout(const QList<QByteArray>& paths, const QString& message, int error, bool canRetry)
{
    const QByteArray path = paths.isEmpty() ? QByteArray() : paths.first();
    ErrorAnswer answer;
    // A Retry given for all is not applied to a question that cannot be retried: the user is asked
    // again instead.
    if (m_errorForAll && !(*m_errorForAll == ErrorAnswer::Retry && !canRetry)) {
        answer = *m_errorForAll;
        if (answer == ErrorAnswer::Skip)
            m_questions.errorSkipped({shown(path), message, error, canRetry});
    } else {
        bool forAll = false;
        answer = m_questions.askError({shown(path), message, error, canRetry}, &forAll);
        // Retry is never remembered for all, so each later failure is asked about anew.
        if (forAll && answer != ErrorAnswer::Retry)
            m_errorForAll = answer;
    }
    // A Retry where retry is not offered falls through and is recorded like Skip.
    if (answer == ErrorAnswer::Retry && canRetry && !cancelled())
        return Status::Ok;
    for (const QByteArray& failed : paths)
        recordFailure(failed, error);
    // Without paths the failure is still recorded once.
    if (paths.isEmpty())
        recordFailure({}, error);
    // A cancel flag raised while the question was open turns any answer into a cancel.
    if (answer == ErrorAnswer::Cancel || cancelRequested()) {
        stopCancelled();
        return Status::Cancelled;
    }
    return Status::Failed;
}

ConflictAnswer RunState::askConflict(const ConflictQuestion& question)
{
    if (m_conflictForAll)
        return *m_conflictForAll;
    bool forAll = false;
    const ConflictAnswer answer = m_questions.askConflict(question, &forAll);
    // A name the user typed is for one object only.
    if (forAll && answer != ConflictAnswer::Rename)
        m_conflictForAll = answer;
    return answer;
}

void RunState::reportProgress(bool force)
{
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    // For example, with a 200 ms interval, a call 150 ms after the last report is dropped unless
    // forced.
    if (!force && now - m_lastProgress < std::chrono::milliseconds(m_settings.progressIntervalMs))
        return;
    m_lastProgress = now;
    m_questions.progress(m_progress);
}

bool RunState::addBytes(qint64 bytes)
{
    m_progress.bytesDone += bytes;
    reportProgress();
    // This answers from the cancel flag, not from m_stop.
    return !cancelRequested();
}

void RunState::itemDone(const QByteArray& path)
{
    ++m_progress.itemsDone;
    m_progress.current = shown(path);
    reportProgress();
}

void RunState::skipBytes(const Node& node)
{
    // Only regular files add bytes; folders and links add just an item each, counted recursively.
    if (S_ISREG(node.st.st_mode))
        m_progress.bytesDone += node.st.st_size;
    ++m_progress.itemsDone;
    for (const Node& child : node.children)
        skipBytes(child);
}

FileOperationWorkers& RunState::workers()
{
    if (!m_workers)
        m_workers = std::make_unique<FileOperationWorkers>(FileOperationWorkers::defaultHelpers());
    return *m_workers;
}

FileOperationResult RunState::finish()
{
    // A cancel that no check noticed still marks the result aborted. The last report is forced so
    // the final counts are shown.
    if (cancelRequested() && !m_result.aborted)
        stopCancelled();
    reportProgress(true);
    return m_result;
}

}  // namespace platform::fileops
