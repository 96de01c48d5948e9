/*
 * Serves a file operation that runs on a worker with a progress window and blocking questions.
 * confirm, askConflict and askError build a question's text and buttons and hand it to ask, which
 * posts showQuestion through m_relay and then blocks the calling thread on a future until the
 * message box finishes or the destructor answers for it. progress keeps only the latest state
 * under m_lock and posts at most one applyProgress at a time. m_lock guards m_pending, m_latest
 * and m_progressPosted, which both sides touch. The soSilent, soNoConfirmation and soNoErrorUI
 * options each switch off one part of the UI and answer in its place.
 */
#include "controls/FileOperationDialogs.h"

#include "framework/ErrorBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>

namespace controls {

namespace {

// A copy with data of its own. The question's texts come from the worker;
// the widgets that keep them release their references inside Qt, whose
// reference counts ThreadSanitizer cannot see, so they must not share data
// with strings the worker still holds.
QString ownCopy(const QString& text)
{
    // Building from the raw characters and length gives the new string a buffer of its own instead
    // of a reference to the worker's.
    return QString(text.constData(), text.size());
}

}  // namespace

TZavFileOperationDialogs::TZavFileOperationDialogs(QWidget* owner, TZavOperationType operation,
                                                   TZavShowOptions options, const QString& title,
                                                   std::function<void()> cancel)
    : m_owner(owner), m_operation(operation), m_options(options), m_title(title), m_cancel(std::move(cancel))
{
    // With soSilent no progress window is made, so m_progress stays null and progress() returns at
    // once.
    if (options & ShowOptionBit(soSilent))
        return;
    m_progress = new QProgressDialog(owner);
    m_progress->setWindowTitle(options & ShowOptionBit(soSimpleProgress) ? title : QString());
    // The bar counts in thousandths of the whole job; applyProgress scales its fraction to this
    // range.
    m_progress->setRange(0, 1000);
    // The window appears only if the operation is still running after kProgressDelayMs.
    m_progress->setMinimumDuration(kProgressDelayMs);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // window; only the destructor removes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    // Pressing Cancel only runs the cancel callback; the window stays up until this object is
    // destroyed.
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        if (m_cancel)
            m_cancel();
    });
}

TZavFileOperationDialogs::~TZavFileOperationDialogs()
{
    // Takes any unanswered question's promise under the lock and answers it with a default Answer,
    // so a worker blocked in ask wakes up and sees the cancel button instead of waiting forever.
    std::shared_ptr<std::promise<Answer>> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pending = std::move(m_pending);
    }
    if (pending)
        pending->set_value(Answer{});
    // Closes a question that is still open; deleting a null pointer does nothing.
    delete m_question.data();
    delete m_progress;
}

QWidget* TZavFileOperationDialogs::OpenQuestion() const
{
    return m_question.data();
}

TZavFileOperationDialogs::Answer TZavFileOperationDialogs::ask(const QString& text, const QStringList& buttons,
                                                               bool offerForAll, int cancelButton)
{
    // The promise is shared between m_pending, the posted call and the box's finished handler, so
    // whichever side answers first can still reach it.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending = promise;
    }
    m_relay.post([this, text, buttons, offerForAll, promise] {
        framework::guarded([&] { showQuestion(text, buttons, offerForAll, promise); });
    });
    // Blocks until the box finishes or the destructor answers; a negative index, from a box closed
    // without one of its buttons or from the default Answer, becomes cancelButton.
    Answer result = answer.get();
    if (result.button < 0)
        result.button = cancelButton;
    return result;
}

void TZavFileOperationDialogs::showQuestion(const QString& text, const QStringList& buttons, bool offerForAll,
                                            std::shared_ptr<std::promise<Answer>> promise)
{
    // The questions carry the operation's title under the same rule as the
    // progress window: only with soSimpleProgress.
    const bool titled = (m_options & ShowOptionBit(soSimpleProgress)) && !m_title.isEmpty();
    // The box is parented to m_owner, and the dialog title is the operation's title only under
    // soSimpleProgress; otherwise it is the generic "File operation".
    auto* box = new QMessageBox(QMessageBox::Question, titled ? m_title : QStringLiteral("File operation"),
                                ownCopy(text), QMessageBox::NoButton, m_owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> made;
    for (const QString& caption : buttons)
        made.append(box->addButton(ownCopy(caption), QMessageBox::AcceptRole));
    if (offerForAll)
        box->setCheckBox(new QCheckBox(QStringLiteral("Do this for all remaining conflicts"), box));
    m_question = box;
    // Window-modal and opened, not exec()'d: no nested event loop.
    connect(box, &QMessageBox::finished, this, [this, box, made, promise] {
        Answer answer;
        // indexOf gives -1 when the clicked button is not one of the added ones, such as when the
        // box is closed with Escape.
        answer.button = int(made.indexOf(box->clickedButton()));
        answer.forAll = box->checkBox() && box->checkBox()->isChecked();
        std::lock_guard<std::mutex> guard(m_lock);
        // Answers only if this promise is still the pending one; if the destructor already took
        // and answered it, a second set_value would throw.
        if (m_pending == promise) {
            m_pending.reset();
            promise->set_value(answer);
        }
    });
    box->open();
}

bool TZavFileOperationDialogs::confirm(const platform::ConfirmQuestion& question)
{
    if (m_options & ShowOptionBit(soNoConfirmation))
        return true;
    // One path names the file, e.g. "\"a.txt\""; three paths give "these 3 items".
    const QString what = question.paths.size() == 1
                             ? QStringLiteral("\"%1\"").arg(QFileInfo(question.paths.first()).fileName())
                             : QStringLiteral("these %1 items").arg(question.paths.size());
    const QString text = question.toTrash ? QStringLiteral("Move %1 to the trash?").arg(what)
                                          : QStringLiteral("Permanently delete %1? This cannot be undone.").arg(what);
    const Answer answer = ask(text, {question.toTrash ? QStringLiteral("Move to Trash") : QStringLiteral("Delete"),
                                     QStringLiteral("Cancel")}, false, 1);
    // Only the first button (Move to Trash or Delete) confirms; Cancel and a dismissed box both
    // come back as 1.
    return answer.button == 0;
}

platform::ConflictAnswer TZavFileOperationDialogs::askConflict(const platform::ConflictQuestion& question, bool* forAll)
{
    // Without confirmations every clash is answered with Replace.
    if (m_options & ShowOptionBit(soNoConfirmation))
        return platform::ConflictAnswer::Replace;
    const QLocale locale;
    auto facts = [&](bool folder, qint64 size, qint64 modified) {
        // Modification times are seconds since the epoch and are shown in the locale's short date
        // format.
        const QString when = locale.toString(QDateTime::fromSecsSinceEpoch(modified), QLocale::ShortFormat);
        return folder ? QStringLiteral("folder, modified %1").arg(when)
                      : QStringLiteral("%1, modified %2").arg(locale.formattedDataSize(size), when);
    };
    const QString text =
        QStringLiteral("\"%1\" already exists in \"%2\".\n\nExisting: %3\nNew: %4\n\n%5")
            .arg(QFileInfo(question.target).fileName(), QFileInfo(question.target).path(),
                 facts(question.targetIsFolder, question.targetSize, question.targetModified),
                 facts(question.sourceIsFolder, question.sourceSize, question.sourceModified),
                 question.sourceIsFolder && question.targetIsFolder
                     ? QStringLiteral("Replace merges the folders: files of the same name are asked about one by one.")
                     : QString());
    // trimmed drops the trailing blank lines left when the folder-merge note is empty.
    const Answer answer = ask(text.trimmed(),
                              {question.sourceIsFolder && question.targetIsFolder ? QStringLiteral("Merge")
                                                                                  : QStringLiteral("Replace"),
                               QStringLiteral("Skip"), QStringLiteral("Keep Both"), QStringLiteral("Cancel")},
                              true, 3);
    *forAll = answer.forAll;
    // The order matches the buttons above, so Replace and Merge both give Replace, and index 3,
    // which is also the fallback for a dismissed box, gives Cancel.
    static constexpr platform::ConflictAnswer kAnswers[] = {platform::ConflictAnswer::Replace,
                                                            platform::ConflictAnswer::Skip,
                                                            platform::ConflictAnswer::KeepBoth,
                                                            platform::ConflictAnswer::Cancel};
    return kAnswers[answer.button];
}

platform::ErrorAnswer TZavFileOperationDialogs::askError(const platform::ErrorQuestion& question, bool* forAll)
{
    if (m_options & ShowOptionBit(soNoErrorUI))
        return platform::ErrorAnswer::Skip;
    QStringList buttons;
    // Buttons are [Retry, Skip, Cancel] or [Skip, Cancel], so Cancel, the last index, is the
    // fallback either way.
    if (question.canRetry)
        buttons << QStringLiteral("Retry");
    buttons << QStringLiteral("Skip") << QStringLiteral("Cancel");
    const Answer answer = ask(question.message, buttons, true, int(buttons.size()) - 1);
    *forAll = answer.forAll;
    // The answer is mapped by caption rather than by index, because Retry may or may not be
    // present.
    const QString pressed = buttons.at(answer.button);
    if (pressed == QLatin1String("Retry"))
        return platform::ErrorAnswer::Retry;
    return pressed == QLatin1String("Skip") ? platform::ErrorAnswer::Skip : platform::ErrorAnswer::Cancel;
}

void TZavFileOperationDialogs::progress(const platform::FileOperationProgress& state)
{
    // Null under soSilent; returning before the lock leaves m_latest untouched.
    if (!m_progress)
        return;
    // Only the latest state matters: one update waits in the queue at most.
    std::lock_guard<std::mutex> guard(m_lock);
    m_latest = state;
    if (m_progressPosted)
        return;
    // The flag stays set until applyProgress reads m_latest, so updates that arrive before then
    // only overwrite the stored state.
    m_progressPosted = true;
    m_relay.post([this] { framework::guarded([this] { applyProgress(); }); });
}

void TZavFileOperationDialogs::applyProgress()
{
    platform::FileOperationProgress state;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        state = m_latest;
        // The flag is cleared under the lock in the same step as the read, so any later update
        // posts a fresh call.
        m_progressPosted = false;
    }
    // Bytes decide the fraction when a byte total is known, items otherwise; e.g. 250 of 1000
    // bytes gives 0.25, which becomes 250.
    const double part = state.bytesTotal > 0 ? double(state.bytesDone) / double(state.bytesTotal)
                        : state.itemsTotal > 0 ? double(state.itemsDone) / double(state.itemsTotal)
                                               : 0.0;
    m_progress->setLabelText(ProgressText(state));
    // Clamped to 0..999, so the bar stays one step short of its maximum of 1000.
    m_progress->setValue(qBound(0, int(part * 1000), 999));
}

QString TZavFileOperationDialogs::ProgressText(const platform::FileOperationProgress& state) const
{
    // Under soSimpleProgress the label is just the title, with no file name or count.
    if (m_options & ShowOptionBit(soSimpleProgress))
        return m_title;
    static const char* const kVerbs[] = {"Copying", "Deleting", "Moving", "Renaming"};
    const QString name = QFileInfo(state.current).fileName();
    // kVerbs is indexed by the operation's ordinal, so its order must follow TZavOperationType's
    // order.
    QString text = QStringLiteral("%1 \"%2\"").arg(QLatin1String(kVerbs[m_operation]), name);
    // For example "Copying \"a.txt\"\n3 of 10 items"; the count line is left out when there is one
    // item or none.
    if (state.itemsTotal > 1)
        text += QStringLiteral("\n%1 of %2 items").arg(state.itemsDone).arg(state.itemsTotal);
    return text;
}

}  // namespace controls
