#pragma once

#include "controls/fileops/FileOperation.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/fileops/FileOperationEngine.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <future>
#include <mutex>

class QProgressDialog;
class QWidget;

namespace controls {

// The dialogs of a file operation: a progress dialog for long work, the
// delete confirmation, the conflict question (replace, skip, keep both,
// cancel, with "apply to all") and the error question (retry, skip, skip
// all, cancel), and a summary of what failed at the end. The engine calls
// the question methods on its worker thread; each question is shown on the
// UI thread without a nested event loop (the dialog opens window-modal and
// answers through a promise) while the worker waits for the answer.
// Escape answers a question with its Cancel, and the progress window steps
// aside while a question is open, so nothing covers it.
class TZavFileOperationDialogs : public QObject, public platform::FileOperationQuestions {
    Q_OBJECT
public:
    // `cancel` stops the engine (the progress dialog's Cancel button).
    TZavFileOperationDialogs(QWidget* owner, TZavOperationType operation, TZavShowOptions options,
                             const QString& title, std::function<void()> cancel);
    // A question still open is answered "cancel", so the worker never
    // waits for a dialog that is gone.
    ~TZavFileOperationDialogs() override;

    bool confirm(const platform::ConfirmQuestion& question) override;
    platform::ConflictAnswer askConflict(const platform::ConflictQuestion& question, bool* forAll) override;
    platform::ErrorAnswer askError(const platform::ErrorQuestion& question, bool* forAll) override;
    void errorSkipped(const platform::ErrorQuestion& question) override { noteProblem(question.message); }
    QString renamedName(const platform::ConflictQuestion& question) override;
    void progress(const platform::FileOperationProgress& state) override;

    // Sends the progress to `handler` (on the UI thread, the latest state
    // only, at most about every kFileOperationProgressIntervalMs) in place
    // of the progress dialog, which goes: the job tracker shows the work.
    // Call before the operation starts.
    void TrackProgress(std::function<void(const platform::FileOperationProgress&)> handler);

    // The operation is being cancelled: an open question closes and every
    // question from now on is answered "cancel" without being shown.
    // UI thread.
    void Abandon();

    // The text the progress dialog shows for a state.
    QString ProgressText(const platform::FileOperationProgress& state) const;
    // The open question box, if any (tests answer it).
    QWidget* OpenQuestion() const;

    // The errors of the run so far that were skipped or ended it, one
    // sentence each, naming the object by its path.
    QStringList Problems() const;
    // After the run: when something failed, a window that says what (the
    // problems and how many objects stayed as they were); nothing when all
    // went well or the user only cancelled. The window outlives this object.
    void ShowSummary(const platform::FileOperationResult& result);
    // The summary's text for a result ("" when there is nothing to say).
    QString SummaryText(const platform::FileOperationResult& result) const;

    // Runs `request` with dialogs made for it answering, waits for it while
    // the window keeps painting (the progress window's Cancel stops it) and
    // shows the summary at the end. `problems`, when given, receives what
    // failed or was skipped, one sentence each.
    static platform::FileOperationResult Run(QWidget* owner, TZavOperationType operation, TZavShowOptions options,
                                             const QString& title, const platform::FileOperationRequest& request,
                                             QStringList* problems = nullptr);

    // Whether moving to the trash is confirmed first (a user's setting,
    // switched off by the question's "Do not ask again").
    static bool AskBeforeTrash();
    static void SetAskBeforeTrash(bool ask);

    // Time before the progress dialog appears.
    static constexpr int kProgressDelayMs = 500;

private:
    struct Answer {
        int button = -1;  // index into the buttons offered; -1: cancelled
        bool forAll = false;
        QString text;     // what a name prompt holds
    };
    // Shows a question box on the UI thread and waits (on the worker) for
    // the button pressed.
    struct Question {
        QString text;
        QStringList buttons;
        QString checkBox;      // "" for none
        int cancelButton = 0;  // Escape and a closed box answer this
        int defaultButton = 0;
        bool namePrompt = false;  // a name to type: text is the label, name what the box starts with
        QString name;
    };
    Answer ask(const Question& question);
    void showQuestion(const Question& question, std::shared_ptr<std::promise<Answer>> promise);
    void showNamePrompt(const Question& question, std::shared_ptr<std::promise<Answer>> promise);
    // The new name for the object of a clash, asked until it is one a
    // folder can hold; "" when the user gave up.
    QString askNewName(const platform::ConflictQuestion& question);
    void questionOpened(QWidget* question);
    // Hands the answer to the worker waiting on `promise` (if it still waits).
    void questionClosed(const std::shared_ptr<std::promise<Answer>>& promise, const Answer& answer);
    void showProgressIfDue();
    void applyProgress();
    void noteProblem(const QString& text);
    // Questions of all operations come one at a time: a question waits
    // while another operation's is open.
    void showWhenFree(std::function<void()> show);
    static void showNextWaiting();

    QPointer<QWidget> m_owner;
    TZavOperationType m_operation;
    TZavShowOptions m_options;
    QString m_title;
    std::function<void()> m_cancel;
    QProgressDialog* m_progress = nullptr;
    std::function<void(const platform::FileOperationProgress&)> m_progressHandler;
    QPointer<QWidget> m_question;
    bool m_progressDue = false;       // its delay has passed: shown unless a question is open
    bool m_askBeforeTrash = true;     // read once, on the UI thread

    mutable std::mutex m_lock;
    std::shared_ptr<std::promise<Answer>> m_pending;
    platform::FileOperationProgress m_latest;
    QStringList m_problems;
    QString m_renamed;  // the name of the last Rename answer (worker side)
    bool m_progressPosted = false;
    bool m_abandoned = false;
    // Calls from the worker to the UI thread; declared last, so calls still
    // queued are dropped before anything they use goes.
    platform::CrossThreadRelay m_relay;
};

}  // namespace controls
