/*
 * Deletes a list of sources after one confirmation that names them all. Each source is then moved
 * to the trash or removed for good, in the order given. A successful move to the trash is recorded
 * as a Trashed step in the result. A cancel is checked before each source and before each trash
 * attempt.
 */
#include "platform/fileops/FileOperationDelete_p.h"

#include "platform/fileops/FileOperationSteps_p.h"
#include "platform/fileops/Trash.h"

namespace platform::fileops {

void DeleteStep::run(const QList<QByteArray>& sources)
{
    const bool toTrash = m_run.request().flags.toTrash;
    ConfirmQuestion question;
    question.kind = FileOperationKind::Delete;
    question.toTrash = toTrash;
    for (const QByteArray& source : sources)
        question.paths.append(RunState::shown(source));
    // The question is already filled, but an empty list asks nothing and leaves the result
    // untouched.
    if (sources.isEmpty())
        return;
    // A refusal marks the whole run aborted with ECANCELED before anything is deleted.
    if (!m_run.confirm(question)) {
        m_run.result().aborted = true;
        m_run.result().resultCode = ECANCELED;
        return;
    }
    m_run.progress().itemsTotal = int(sources.size());
    for (const QByteArray& source : sources) {
        if (m_run.cancelled())
            return;
        m_run.progress().current = RunState::shown(source);
        // Stripping every slash leaves nothing only for a path made of slashes alone, such as "/"
        // or "//", which is reported with EPERM and skipped.
        if (QByteArray(source).replace("/", "").isEmpty()) {
            // "/" itself: no file manager deletes the whole system.
            m_run.askError(source, QStringLiteral("Cannot delete the root folder."), EPERM, false);
            if (m_run.stopped())
                return;
            continue;
        }
        if (toTrash) {
            // The trash says itself why a volume has none ("The volume of
            // ... has no usable trash (...)"): that sentence is the
            // question, not the bare errno under it.
            for (;;) {
                if (m_run.cancelled())
                    return;
                QString message;
                QByteArray entry;
                const int error = moveToTrash(source, &entry, &message);
                if (!error) {
                    FileOperationStep step;
                    step.kind = FileOperationStepKind::Trashed;
                    step.from = RunState::shown(source);
                    step.to = RunState::shown(entry);
                    step.trashInfo = RunState::shown(trashInfoPathOf(entry));
                    // The step is kept in the result only when readIdentity(step) answers true.
                    if (readIdentity(step))
                        m_run.result().done.append(step);
                    break;
                }
                if (message.isEmpty())
                    message = QStringLiteral("Cannot move \"%1\" to the trash: %2.")
                                  .arg(RunState::shown(source), errorText(error));
                if (m_run.askError(source, message, error) != Status::Ok)
                    break;
            }
        } else {
            // The lambda builds the sentence for each object that could not be removed.
            m_removal.remove(source, RemoveMode::AsFound, [](const QString& path, const QString& error) {
                return QStringLiteral("Cannot delete \"%1\": %2.").arg(path, error);
            });
        }
        m_run.itemDone(source);
    }
}

}  // namespace platform::fileops
