/*
 * Answers the file engine's questions with dialogs on the UI thread while the engine waits on its
 * worker. ask stores a promise as m_pending, posts the dialog through m_relay and blocks on the
 * future until questionClosed, Abandon or the destructor sets it. Only one question from any
 * operation is open at a time: g_openQuestion holds it and later ones queue in waitingQuestions.
 * Progress is merged under m_lock so that at most one update is queued. Skipped errors collect in
 * m_problems for the closing summary. A delayed progress window stays hidden while a question is
 * open.
 */
#include "controls/fileops/FileOperationDialogs.h"

#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <functional>
#include <limits>

namespace controls {

namespace {

// A copy with data of its own. The question's texts come from the worker;
// the widgets that keep them release their references inside Qt, whose
// reference counts ThreadSanitizer cannot see, so they must not share data
// with strings the worker still holds.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

// Settings key for the "Do not ask again" choice of trash confirmations; it defaults to asking.
const QString kAskBeforeTrashKey = QStringLiteral("FileOperations/AskBeforeTrash");

// The question open now, of whichever operation, and the questions of other
// operations waiting for it to close. UI thread only.
QPointer<QWidget> g_openQuestion;
std::deque<std::pair<QPointer<QObject>, std::function<void()>>>& waitingQuestions()
{
    // Each queued show is paired with a QPointer to its asker, so questions of an object destroyed
    // meanwhile are dropped rather than shown.
    static std::deque<std::pair<QPointer<QObject>, std::function<void()>>> queue;
    return queue;
}

}  // namespace

TZavFileOperationDialogs::TZavFileOperationDialogs(QWidget* owner, TZavOperationType operation,
                                                   TZavShowOptions options, const QString& title,
                                                   std::function<void()> cancel)
    : m_owner(owner),
      m_operation(operation),
      m_options(options),
      m_title(title),
      m_cancel(std::move(cancel)),
      m_askBeforeTrash(AskBeforeTrash())
{
    // With soSilent no progress window is made, so progress is dropped unless TrackProgress sets a
    // handler.
    if (options & ShowOptionBit(soSilent))
        return;
    m_progress = new QProgressDialog(owner);
    m_progress->setWindowTitle(options & ShowOptionBit(soSimpleProgress) ? title : QString());
    m_progress->setRange(0, 1000);
    // The window is shown here, not by its own timer, which would put it
    // over a question opened meanwhile.
    m_progress->setMinimumDuration(std::numeric_limits<int>::max());
    // After kProgressDelayMs the window becomes due; it still waits if a question is open, and
    // questionClosed shows it later.
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        m_progressDue = true;
        showProgressIfDue();
    });
    // With no auto close or reset, reaching the maximum does not hide or rewind the window.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        if (m_cancel)
            m_cancel();
    });
}

TZavFileOperationDialogs::~TZavFileOperationDialogs()
{
    std::shared_ptr<std::promise<Answer>> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The pending promise is taken under the lock, so a worker still blocked in ask is
        // released with a default Answer before the object goes.
        pending = std::move(m_pending);
    }
    if (pending)
        pending->set_value(Answer{});
    const bool ownedTheSlot = m_question && g_openQuestion == m_question;
    delete m_question.data();
    delete m_progress;
    // Only the object holding the global slot frees it and starts the queue, so deleting one
    // operation does not clear another operation's open question.
    if (ownedTheSlot) {
        g_openQuestion.clear();
        // After this object is gone from the queue's point of view.
        QTimer::singleShot(0, qApp, [] { showNextWaiting(); });
    }
}

void TZavFileOperationDialogs::Abandon()
{
    std::shared_ptr<std::promise<Answer>> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // After this flag is set, every later ask returns the cancel button without showing
        // anything.
        m_abandoned = true;
        pending = std::move(m_pending);
    }
    if (pending)
        pending->set_value(Answer{});
    // Rejecting the dialog still reaches questionClosed, but the promise was already taken here,
    // so it is not set twice.
    if (auto* dialog = qobject_cast<QDialog*>(m_question.data()))
        dialog->reject();
}

void TZavFileOperationDialogs::TrackProgress(std::function<void(const platform::FileOperationProgress&)> handler)
{
    // From here on, applyProgress calls the handler; the constructor's delayed show finds no
    // window and does nothing.
    delete m_progress;
    m_progress = nullptr;
    m_progressHandler = std::move(handler);
}

void TZavFileOperationDialogs::showWhenFree(std::function<void()> show)
{
    // A new question shows at once only when nothing is open or queued, so questions from several
    // operations keep their order.
    if (!g_openQuestion && waitingQuestions().empty()) {
        show();
        return;
    }
    waitingQuestions().emplace_back(QPointer<QObject>(this), std::move(show));
}

void TZavFileOperationDialogs::showNextWaiting()
{
    auto& queue = waitingQuestions();
    // The loop stops as soon as a shown question takes the slot through questionOpened; entries
    // whose asker is gone are skipped.
    while (!g_openQuestion && !queue.empty()) {
        auto [asker, show] = std::move(queue.front());
        queue.pop_front();
        if (asker)
            framework::guarded(show);
    }
}

QWidget* TZavFileOperationDialogs::OpenQuestion() const
{
    return m_question.data();
}

platform::FileOperationResult TZavFileOperationDialogs::Run(QWidget* owner, TZavOperationType operation,
                                                           TZavShowOptions options, const QString& title,
                                                           const platform::FileOperationRequest& request,
                                                           QStringList* problems)
{
    std::function<void()> cancel;
    // The dialogs' cancel goes through the local `cancel`, which runFileOperationAndWait receives
    // by address; before it is set, a cancel does nothing.
    TZavFileOperationDialogs dialogs(owner, operation, options, title, [&cancel] {
        if (cancel)
            cancel();
    });
    const platform::FileOperationResult result = platform::runFileOperationAndWait(dialogs, request, &cancel);
    dialogs.ShowSummary(result);
    if (problems)
        *problems = dialogs.Problems();
    return result;
}

bool TZavFileOperationDialogs::AskBeforeTrash()
{
    return QSettings().value(kAskBeforeTrashKey, true).toBool();
}

void TZavFileOperationDialogs::SetAskBeforeTrash(bool ask)
{
    QSettings().setValue(kAskBeforeTrashKey, ask);
}

TZavFileOperationDialogs::Answer TZavFileOperationDialogs::ask(const Question& question)
{
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // An abandoned operation gets the cancel button with forAll false and no dialog.
        if (m_abandoned)
            return Answer{question.cancelButton, false, {}};
        // Storing the promise lets Abandon and the destructor release this wait.
        m_pending = promise;
    }
    m_relay.post([this, question, promise] {
        showWhenFree([this, question, promise] {
            framework::guarded([&] {
                if (question.namePrompt)
                    showNamePrompt(question, promise);
                else
                    showQuestion(question, promise);
            });
        });
    });
    // Blocks the calling thread until the answer is set; ask must not run on the thread that shows
    // the dialogs.
    Answer result = answer.get();
    if (result.button < 0)
        result.button = question.cancelButton;
    return result;
}

void TZavFileOperationDialogs::showQuestion(const Question& question, std::shared_ptr<std::promise<Answer>> promise)
{
    // The questions carry the operation's title under the same rule as the
    // progress window: only with soSimpleProgress.
    const bool titled = (m_options & ShowOptionBit(soSimpleProgress)) && !m_title.isEmpty();
    // The owner makes the box window-modal, and it deletes itself on close, so nothing else owns
    // it.
    auto* box = new QMessageBox(QMessageBox::Question, titled ? m_title : QStringLiteral("File operation"),
                                ownCopy(question.text), QMessageBox::NoButton, m_owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> made;
    for (const QString& caption : question.buttons) {
        // All buttons share AcceptRole; the answer is the button's index in `made`, which follows
        // question.buttons.
        QPushButton* button = box->addButton(ownCopy(caption), QMessageBox::AcceptRole);
        made.append(button);
    }
    // made.value returns null for an index out of range, which leaves no escape or default button.
    box->setEscapeButton(made.value(question.cancelButton));
    box->setDefaultButton(qobject_cast<QPushButton*>(made.value(question.defaultButton)));
    if (!question.checkBox.isEmpty())
        box->setCheckBox(new QCheckBox(ownCopy(question.checkBox), box));
    questionOpened(box);
    // Window-modal and opened, not exec()'d: no nested event loop.
    connect(box, &QMessageBox::finished, this, [this, box, made, promise] {
        Answer answer;
        // A close with no listed button clicked gives index -1, which ask turns into the
        // question's cancel button.
        answer.button = int(made.indexOf(box->clickedButton()));
        answer.forAll = box->checkBox() && box->checkBox()->isChecked();
        questionClosed(promise, answer);
    });
    box->open();
}

void TZavFileOperationDialogs::showNamePrompt(const Question& question, std::shared_ptr<std::promise<Answer>> promise)
{
    auto* prompt = new QInputDialog(m_owner);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowTitle(QStringLiteral("Rename"));
    prompt->setLabelText(ownCopy(question.text));
    prompt->setTextValue(ownCopy(question.name));
    prompt->setOkButtonText(QStringLiteral("Rename"));
    questionOpened(prompt);
    connect(prompt, &QDialog::finished, this, [this, prompt, promise](int result) {
        Answer answer;
        // Only an accepted prompt gives button 0 and the typed text; a cancel leaves the Answer at
        // its defaults.
        if (result == QDialog::Accepted) {
            answer.button = 0;
            answer.text = ownCopy(prompt->textValue());
        }
        questionClosed(promise, answer);
    });
    prompt->open();
}

void TZavFileOperationDialogs::questionOpened(QWidget* question)
{
    m_question = question;
    // The global slot blocks other operations' questions until this one closes.
    g_openQuestion = question;
    // A progress window over the question would hide what is asked.
    if (m_progress)
        m_progress->hide();
}

void TZavFileOperationDialogs::questionClosed(const std::shared_ptr<std::promise<Answer>>& promise,
                                              const Answer& answer)
{
    // The slot is cleared only if this question still holds it.
    if (g_openQuestion == m_question)
        g_openQuestion.clear();
    m_question.clear();
    showProgressIfDue();
    // The next waiting question is opened from the event loop, after the closing dialog's finished
    // handling has returned.
    QTimer::singleShot(0, qApp, [] { showNextWaiting(); });
    std::lock_guard<std::mutex> guard(m_lock);
    // Abandon or the destructor may already have taken and set the promise; then this answer is
    // dropped.
    if (m_pending == promise) {
        m_pending.reset();
        promise->set_value(answer);
    }
}

void TZavFileOperationDialogs::showProgressIfDue()
{
    // The window is shown only once the delay has passed and no question is open.
    if (m_progress && m_progressDue && !m_question && !m_progress->isVisible())
        m_progress->show();
}

bool TZavFileOperationDialogs::confirm(const platform::ConfirmQuestion& question)
{
    if (m_options & ShowOptionBit(soNoConfirmation))
        return true;
    // m_askBeforeTrash is read once at construction, so a "Do not ask again" given now changes
    // only later operations.
    if (question.toTrash && !m_askBeforeTrash)
        return true;
    const int count = int(question.paths.size());
    // One path is named by its file name; for example, three paths read "3 items".
    const QString what = count == 1 ? QStringLiteral("\"%1\"").arg(QFileInfo(question.paths.first()).fileName())
                                    : QStringLiteral("%1 items").arg(count);
    Question q;
    if (question.toTrash) {
        q.text = QStringLiteral("Move %1 to the Trash?").arg(what);
        q.buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")};
        q.checkBox = QStringLiteral("Do not ask again");
        q.defaultButton = 0;
    } else {
        // Nothing brings these back: Enter alone must not destroy them.
        q.text = QStringLiteral("Permanently delete %1? This cannot be undone.").arg(what);
        q.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
        // Cancel is the default for a permanent deletion, unlike the trash question, where Move is
        // the default.
        q.defaultButton = 1;
    }
    q.cancelButton = 1;
    const Answer answer = ask(q);
    const bool yes = answer.button == 0;
    if (yes && question.toTrash && answer.forAll) {
        // The setting is written through m_relay, like the questions, not from the calling thread.
        m_relay.post([] { SetAskBeforeTrash(false); });
    }
    return yes;
}

platform::ConflictAnswer TZavFileOperationDialogs::askConflict(const platform::ConflictQuestion& question, bool* forAll)
{
    // With soNoConfirmation every clash replaces the target unasked.
    if (m_options & ShowOptionBit(soNoConfirmation))
        return platform::ConflictAnswer::Replace;
    const QLocale locale;
    auto facts = [&](bool folder, qint64 size, qint64 modified) {
        // The modification times are read as seconds since the epoch and formatted in the short
        // local format.
        const QString when = locale.toString(QDateTime::fromSecsSinceEpoch(modified), QLocale::ShortFormat);
        return folder ? QStringLiteral("folder, modified %1").arg(when)
                      : QStringLiteral("%1, modified %2").arg(locale.formattedDataSize(size), when);
    };
    const bool folders = question.sourceIsFolder && question.targetIsFolder;
    const QString text =
        QStringLiteral("\"%1\" already exists in \"%2\".\n\nExisting: %3\nNew: %4 (from \"%5\")\n\n%6")
            .arg(QFileInfo(question.target).fileName(), QFileInfo(question.target).path(),
                 facts(question.targetIsFolder, question.targetSize, question.targetModified),
                 facts(question.sourceIsFolder, question.sourceSize, question.sourceModified),
                 QFileInfo(question.source).path(),
                 folders ? QStringLiteral("Merge adds the new folder's contents: files of the same name are asked "
                                          "about one by one.")
                         : QString());
    Question q;
    // Trimming removes the two trailing line breaks when the folder note is empty.
    q.text = text.trimmed();
    q.buttons = {folders ? QStringLiteral("Merge") : QStringLiteral("Replace"), QStringLiteral("Skip"),
                 QStringLiteral("Keep Both"), QStringLiteral("Cancel")};
    // A rename's clash is the user's own name: a second one is not asked for.
    const bool offerRename = m_operation != otRename;
    if (offerRename)
        q.buttons << QStringLiteral("Rename...");
    q.checkBox = QStringLiteral("Do this for all remaining conflicts");
    q.cancelButton = 3;
    // The safe answer for a stray Enter: nothing is replaced.
    q.defaultButton = 1;
    // Button indices map straight to these answers; index 4, Rename, exists only when the button
    // was offered.
    static constexpr platform::ConflictAnswer kAnswers[] = {
        platform::ConflictAnswer::Replace, platform::ConflictAnswer::Skip, platform::ConflictAnswer::KeepBoth,
        platform::ConflictAnswer::Cancel, platform::ConflictAnswer::Rename};
    for (;;) {
        const Answer answer = ask(q);
        if (kAnswers[answer.button] != platform::ConflictAnswer::Rename) {
            *forAll = answer.forAll;
            return kAnswers[answer.button];
        }
        // The chosen name is kept in m_renamed for the engine to fetch through renamedName.
        m_renamed = askNewName(question);
        if (!m_renamed.isEmpty())
            return platform::ConflictAnswer::Rename;
        // The name prompt was cancelled: the clash still wants an answer.
    }
}

QString TZavFileOperationDialogs::askNewName(const platform::ConflictQuestion& question)
{
    const QString name = QFileInfo(question.target).fileName();
    const QString label = QStringLiteral("New name for \"%1\" in \"%2\":").arg(name, QFileInfo(question.target).path());
    Question q;
    q.namePrompt = true;
    q.text = label;
    q.name = name;
    for (;;) {
        const Answer answer = ask(q);
        // A cancelled prompt or an empty name sends the user back to the clash question.
        if (answer.button < 0 || answer.text.isEmpty())
            return {};
        // A rejected name is asked again, with the problem above the label and the typed name kept
        // for editing.
        const QString problem = platform::fileNameProblem(answer.text);
        if (problem.isEmpty())
            return answer.text;
        q.text = problem + QStringLiteral("\n\n") + label;
        q.name = answer.text;
    }
}

QString TZavFileOperationDialogs::renamedName(const platform::ConflictQuestion&)
{
    // The question is not consulted; the name chosen in the last askConflict is returned.
    return m_renamed;
}

platform::ErrorAnswer TZavFileOperationDialogs::askError(const platform::ErrorQuestion& question, bool* forAll)
{
    if (m_options & ShowOptionBit(soNoErrorUI)) {
        // With soNoErrorUI each error is skipped and recorded for the summary.
        noteProblem(question.message);
        return platform::ErrorAnswer::Skip;
    }
    Question q;
    q.text = question.message;
    if (question.canRetry)
        q.buttons << QStringLiteral("Retry");
    q.buttons << QStringLiteral("Skip") << QStringLiteral("Skip All") << QStringLiteral("Cancel");
    // Cancel is always last; with Retry present the buttons are Retry, Skip, Skip All, Cancel, so
    // the cancel index is 3.
    q.cancelButton = int(q.buttons.size()) - 1;
    q.defaultButton = question.canRetry ? 0 : 1;
    const Answer answer = ask(q);
    // The answer is matched by caption because Retry shifts the indices of the other buttons.
    const QString pressed = q.buttons.at(answer.button);
    if (pressed == QLatin1String("Retry"))
        return platform::ErrorAnswer::Retry;
    if (pressed == QLatin1String("Cancel"))
        return platform::ErrorAnswer::Cancel;
    // Skipped errors are what the summary names; a cancel the user saw
    // needs no summary.
    noteProblem(question.message);
    *forAll = pressed == QLatin1String("Skip All");
    return platform::ErrorAnswer::Skip;
}

void TZavFileOperationDialogs::noteProblem(const QString& text)
{
    // Called from the worker, so appends share m_lock with Problems().
    std::lock_guard<std::mutex> guard(m_lock);
    m_problems.append(ownCopy(text));
}

QStringList TZavFileOperationDialogs::Problems() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_problems;
}

QString TZavFileOperationDialogs::SummaryText(const platform::FileOperationResult& result) const
{
    const QStringList problems = Problems();
    if (problems.isEmpty())
        return {};
    // Indexed by m_operation, whose order (copy, delete, move, rename) matches these words.
    static const char* const kDone[] = {"copied", "deleted", "moved", "renamed"};
    static constexpr int kShown = 10;
    QString text = problems.size() == 1
                       ? QStringLiteral("1 item could not be %1:").arg(QLatin1String(kDone[m_operation]))
                       : QStringLiteral("%1 items could not be %2:").arg(problems.size()).arg(
                             QLatin1String(kDone[m_operation]));
    for (int i = 0; i < problems.size() && i < kShown; ++i)
        text += QStringLiteral("\n") + problems.at(i);
    // For example, 13 problems on a copy list the first 10 and end with "... and 3 more."
    if (problems.size() > kShown)
        text += QStringLiteral("\n... and %1 more.").arg(problems.size() - kShown);
    if (result.resultCode == ECANCELED)
        text += QStringLiteral("\n\nThe operation was cancelled; what was not reached yet is unchanged.");
    return text;
}

void TZavFileOperationDialogs::ShowSummary(const platform::FileOperationResult& result)
{
    const QString text = SummaryText(result);
    // Nothing is shown when nothing was skipped, or when soNoErrorUI or soSilent is set.
    if (text.isEmpty() || (m_options & ShowOptionBit(soNoErrorUI)) || (m_options & ShowOptionBit(soSilent)))
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("File operation"), text, QMessageBox::Ok,
                                m_owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TZavFileOperationDialogs::progress(const platform::FileOperationProgress& state)
{
    // With neither a window nor a handler, progress is dropped without taking the lock.
    if (!m_progress && !m_progressHandler)
        return;
    // Only the latest state matters: one update waits in the queue at most.
    std::lock_guard<std::mutex> guard(m_lock);
    m_latest = state;
    // While an update is already queued, only m_latest is replaced; the queued call will read it.
    if (m_progressPosted)
        return;
    m_progressPosted = true;
    m_relay.post([this] { framework::guarded([this] { applyProgress(); }); });
}

void TZavFileOperationDialogs::applyProgress()
{
    platform::FileOperationProgress state;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        state = m_latest;
        // The flag is cleared together with the read, so a state arriving afterward queues a new
        // update.
        m_progressPosted = false;
    }
    if (m_progressHandler) {
        m_progressHandler(state);
        return;
    }
    if (!m_progress)
        return;
    // Bytes are preferred, then items; for example, 50 of 200 bytes gives 250.
    const double part = state.bytesTotal > 0 ? double(state.bytesDone) / double(state.bytesTotal)
                        : state.itemsTotal > 0 ? double(state.itemsDone) / double(state.itemsTotal)
                                               : 0.0;
    m_progress->setLabelText(ProgressText(state));
    // The value is capped at 999, so the window never reads full while the work runs.
    m_progress->setValue(qBound(0, int(part * 1000), 999));
}

QString TZavFileOperationDialogs::ProgressText(const platform::FileOperationProgress& state) const
{
    // With soSimpleProgress only the title is shown, never the file names.
    if (m_options & ShowOptionBit(soSimpleProgress))
        return m_title;
    if (state.current.isEmpty())
        return QStringLiteral("Preparing...");
    static const char* const kVerbs[] = {"Copying", "Deleting", "Moving", "Renaming"};
    const QString name = QFileInfo(state.current).fileName();
    QString text = QStringLiteral("%1 \"%2\"").arg(QLatin1String(kVerbs[m_operation]), name);
    // The item count is added only for more than one item, giving for example "Copying "a.txt""
    // followed by "3 of 20 items".
    if (state.itemsTotal > 1)
        text += QStringLiteral("\n%1 of %2 items").arg(state.itemsDone).arg(state.itemsTotal);
    return text;
}

}  // namespace controls
