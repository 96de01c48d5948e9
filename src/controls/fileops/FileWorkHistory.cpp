/*
 * Keeps one window's undo and redo lists of recorded file work and replays them through
 * platform::startFileOperation. Journal records reach record() through the listener set up in the
 * constructor; only records whose owner sits in this window are appended, and each one clears the
 * redo list. undo() and redo() both go through takeBack(), which pops the last entry, sends its
 * steps as a take-back request and sets m_running until tookBack() splits the result between the
 * two lists. update() brings both actions' text and enabled state in line after every change and
 * emits changed().
 */
#include "controls/fileops/FileWorkHistory.h"

#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QSet>
#include <QWidget>

namespace controls {

FileWorkHistory::FileWorkHistory(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("FileWorkHistory"));
    m_undoAction = new QAction(this);
    m_undoAction->setObjectName(QStringLiteral("UndoFileWork"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = new QAction(this);
    m_redoAction->setObjectName(QStringLiteral("RedoFileWork"));
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    for (QAction* action : {m_undoAction, m_redoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
    }
    connect(m_undoAction, &QAction::triggered, this, [this] { framework::guarded([this] { undo(); }); });
    connect(m_redoAction, &QAction::triggered, this, [this] { framework::guarded([this] { redo(); }); });
    // The id is kept so the destructor can unlisten; the callback captures `this`, so without that
    // the journal would call into a destroyed history.
    m_listener = platform::fileOperationJournal().listen(
        [this](QWidget* owner, const platform::FileOperationRecord& r) { record(owner, r); });
    update();
}

FileWorkHistory::~FileWorkHistory() { platform::fileOperationJournal().unlisten(m_listener); }

FileWorkHistory* FileWorkHistory::of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // The constructor makes the history a QObject child of the window, so a direct-children search
    // of the widget's top-level window finds it.
    return widget->window()->findChild<FileWorkHistory*>(QString(), Qt::FindDirectChildrenOnly);
}

QString FileWorkHistory::textOf(const QString& verb, const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return verb;
    const Entry& last = entries.last();
    const qsizetype count = last.steps.size();
    // Only the last entry is named, since it is the one taken back: what "Move" with 3 steps gives
    // "Undo Move of 3 items", with 1 step "Undo Move of 1 item".
    return QStringLiteral("%1 %2 of %3 %4")
        .arg(verb, last.what)
        .arg(count)
        .arg(count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

QString FileWorkHistory::undoText() const { return textOf(QStringLiteral("Undo"), m_undo); }

QString FileWorkHistory::redoText() const { return textOf(QStringLiteral("Redo"), m_redo); }

void FileWorkHistory::update()
{
    m_undoAction->setText(undoText());
    // Disabled while a take-back runs, so a second one cannot start before tookBack() has put the
    // first entry's steps back into the lists.
    m_undoAction->setEnabled(canUndo() && !m_running);
    m_redoAction->setText(redoText());
    m_redoAction->setEnabled(canRedo() && !m_running);
    emit changed();
}

void FileWorkHistory::record(QWidget* owner, const platform::FileOperationRecord& record)
{
    // The journal serves every window; work owned elsewhere, or arriving after the window is gone,
    // is ignored.
    if (!owner || !m_window || owner->window() != m_window)
        return;
    m_undo.append({record.what, record.steps});
    m_redo.clear();
    update();
}

void FileWorkHistory::recordInBackground(QWidget* owner, const QString& what,
                                          QList<platform::FileOperationStep> steps)
{
    QPointer<QWidget> guard(owner);
    QThreadPool::globalInstance()->start([guard, what, steps = std::move(steps)]() mutable {
        platform::FileOperationRecord record{what, {}};
        // A step is kept only when readStepIdentity succeeds on it; this reading happens on the
        // pool thread.
        for (platform::FileOperationStep& step : steps)
            if (platform::readStepIdentity(step))
                record.steps.append(step);
        // Queued to the application object so recorded() and its listeners, which touch the lists
        // and actions, run on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, record] {
                if (guard)
                    platform::fileOperationJournal().recorded(guard, record);
            },
            Qt::QueuedConnection);
    });
}

bool FileWorkHistory::undo() { return takeBack(m_undo); }

bool FileWorkHistory::redo() { return takeBack(m_redo); }

bool FileWorkHistory::takeBack(QList<Entry>& from)
{
    if (from.isEmpty() || m_running)
        return false;
    // The entry leaves its list now; tookBack() puts back whatever was not done.
    Entry entry = from.takeLast();
    platform::FileOperationRequest request;
    request.takeBack = entry.steps;
    // The dialogs word their progress as a move, or as a trip to the trash.
    const platform::FileOperationStepKind first = entry.steps.first().kind;
    const bool toTrash = first != platform::FileOperationStepKind::Moved
                         && first != platform::FileOperationStepKind::Trashed;
    request.kind = toTrash ? platform::FileOperationKind::Delete : platform::FileOperationKind::Move;
    request.flags.toTrash = toTrash;
    m_running = true;
    update();
    // The lists are members of this history: the completion finds them again
    // through `this`, which it reaches only while the history lives.
    const bool undoing = &from == &m_undo;
    QPointer<FileWorkHistory> self(this);
    platform::startFileOperation(m_window, request,
                                 [self, undoing, entry](const platform::FileOperationResult& result) {
                                     // A history destroyed in the meantime drops the completion.
                                     if (self)
                                         self->tookBack(undoing, entry, result);
                                 });
    return true;
}

void FileWorkHistory::tookBack(bool undoing, const Entry& entry, const platform::FileOperationResult& result)
{
    QList<Entry>& from = undoing ? m_undo : m_redo;
    QList<Entry>& to = undoing ? m_redo : m_undo;
    m_running = false;
    // What was taken back can be taken back in turn; what was not (a
    // refusal, or a failure after the checks passed) stays where it was.
    if (!result.done.isEmpty())
        to.append({entry.what, result.done});
    // A take-back step starts where the original step ended, so an entry step counts as done when
    // its `to` is a done step's `from`: after a→b is taken back as b→a, b is in the set and that
    // step leaves `rest`.
    QSet<QString> done;
    for (const platform::FileOperationStep& step : result.done)
        done.insert(step.from);
    QList<platform::FileOperationStep> rest;
    for (const platform::FileOperationStep& step : entry.steps)
        if (!done.contains(step.to))
            rest.append(step);
    if (!rest.isEmpty())
        from.append({entry.what, rest});
    update();
    // Complete only when something was done and no step remains.
    emit finished(!result.done.isEmpty() && rest.isEmpty());
}

}  // namespace controls
