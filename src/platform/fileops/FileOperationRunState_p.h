#pragma once

#include "platform/fileops/FileOperationControl.h"
#include "platform/fileops/FileOperationEngineWorkers_p.h"
#include "platform/fileops/FileOperationTree_p.h"
#include "platform/fileops/FileOperationTypes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The state of one file operation that every step shares: the request, the
// questions and their "for all" answers, the result with its failures, the
// progress, and the cancel flag. The steps (scanner, transfer, delete,
// rename) each hold a reference to it. Lives on the operation's thread;
// helper threads (parallel stats and copies) call only cancelRequested().
namespace platform::fileops {

struct RunSettings {
    qint64 blockSize = 8 << 20;
    int progressIntervalMs = kFileOperationProgressIntervalMs;
};

class RunState {
public:
    RunState(FileOperationQuestions& questions, const FileOperationRequest& request,
             const FileOperationControl& control, RunSettings settings);
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    const FileOperationRequest& request() const { return m_request; }
    const RunSettings& settings() const { return m_settings; }
    FileOperationResult& result() { return m_result; }
    FileOperationProgress& progress() { return m_progress; }

    // ---- cancel ----
    // True once the operation stops (the cancel flag, or a Cancel answer).
    bool cancelled();
    bool stopped() const { return m_stop; }
    // The cancel flag alone: safe on any thread. While the operation is
    // paused the caller waits here, so every cancel check is a pause point.
    bool cancelRequested() const { return m_control.check(); }
    void stopCancelled();

    // ---- failures and questions ----
    void recordFailure(const QByteArray& path, int error);
    // Asks what to do about a failed step on `path`: Ok means retry it.
    // Skipped and cancelled answers record the failure.
    Status askError(const QByteArray& path, const QString& message, int error, bool canRetry = true);
    // The same for a step that left several objects behind: the question
    // is about the first, every one of them is recorded.
    Status askErrorAbout(const QList<QByteArray>& paths, const QString& message, int error, bool canRetry = true);
    // Runs `step` (answering 0 or an errno) until it succeeds or the user
    // skips or cancels; `what` has %1 for the path and %2 for the error.
    template <class Step>
    Status attempt(const QByteArray& path, const QString& what, Step step, bool canRetry = true)
    {
        for (;;) {
            if (cancelled())
                return Status::Cancelled;
            const int error = step();
            if (!error)
                return Status::Ok;
            if (error == ECANCELED && cancelRequested()) {
                stopCancelled();
                return Status::Cancelled;
            }
            const Status status = askError(path, what.arg(shown(path), errorText(error)), error, canRetry);
            if (status != Status::Ok)
                return status;
        }
    }
    // The conflict question, or the answer given for all.
    ConflictAnswer askConflict(const ConflictQuestion& question);
    QString askRenamedName(const ConflictQuestion& question) { return m_questions.renamedName(question); }
    bool confirm(const ConfirmQuestion& question) { return m_questions.confirm(question); }

    // ---- progress ----
    // Reports at most every progress interval unless `force`d.
    void reportProgress(bool force = false);
    // Counts copied bytes; false once the operation is to stop.
    bool addBytes(qint64 bytes);
    void itemDone(const QByteArray& path);
    // Counts `node` and everything below it as done (moved whole, skipped).
    void skipBytes(const Node& node);

    // Helper threads for parallel stats and copies, started on first use.
    FileOperationWorkers& workers();

    FileOperationResult finish();

    static QString shown(const QByteArray& path);

private:
    FileOperationQuestions& m_questions;
    const FileOperationRequest& m_request;
    const FileOperationControl& m_control;
    const RunSettings m_settings;
    FileOperationResult m_result;
    FileOperationProgress m_progress;
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::optional<ConflictAnswer> m_conflictForAll;
    std::optional<ErrorAnswer> m_errorForAll;
    std::unique_ptr<FileOperationWorkers> m_workers;
    bool m_stop = false;
};

}  // namespace platform::fileops
