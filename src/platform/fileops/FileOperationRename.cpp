/*
 * Renames exactly one source to the requested destination. It encodes the destination into a byte
 * name, splits it into target path and new name, and checks the name. It then lstats the source
 * and settles a clash through ClashSettler, and runs the rename inside RunState::attempt, so a
 * failure can be retried, skipped or cancelled. On success it records the created path and a Moved
 * step and counts the single item. Anything of a replaced object that could not be removed is
 * reported last, without retry.
 */
#include "platform/fileops/FileOperationRename_p.h"

#include "platform/fileops/FileOperationReplaceIo_p.h"
#include "platform/fileops/FileOperationSteps_p.h"
#include "platform/posix/FileNameCodec.h"

namespace platform::fileops {

void RenameStep::run(const QList<QByteArray>& sources)
{
    // None or several sources give one question with no path and no retry. askError records it as
    // an EINVAL failure.
    if (sources.size() != 1) {
        m_run.askError({}, QStringLiteral("Cannot rename: exactly one object can be renamed at a time."), EINVAL,
                       false);
        return;
    }
    const QByteArray source = sources.first();
    const QString& destination = m_run.request().destination;
    QByteArray newName = encodeFileName(destination);
    const QByteArray dir = posix::parentPath(source);
    QByteArray target;
    // A destination with a slash is a whole path and only its last component is the name. For
    // example, "/a/b/c.txt" targets that path with the name "c.txt".
    if (newName.contains('/')) {
        target = newName;
        newName = posix::lastComponent(target);
    } else {
        target = posix::joinPath(dir, newName);
    }
    if (newName.isEmpty() || newName == "." || newName == ".." || newName.contains('\0')) {
        m_run.askError(source, QStringLiteral("Cannot rename \"%1\": \"%2\" is not a valid name.")
                                   .arg(RunState::shown(source), destination),
                       EINVAL, false);
        return;
    }
    Node node;
    node.path = source;
    // The offset just past the last slash, or 0 for a source without one, since lastIndexOf then
    // gives -1.
    node.nameAt = source.lastIndexOf('/') + 1;
    if (const int error = lstatPath(source, node.st)) {
        m_run.askError(source, QStringLiteral("Cannot find \"%1\": %2.").arg(RunState::shown(source), errorText(error)),
                       error, false);
        return;
    }
    m_run.progress().itemsTotal = 1;
    // Renaming onto its own path changes nothing on disk but still counts the one item as done.
    if (target == source) {
        m_run.itemDone(source);
        return;
    }
    const QByteArray targetDir = posix::parentPath(target);
    bool replace = false;
    struct stat existing;
    // Only an existing target reaches the clash settler. Because this is an lstat, a link there is
    // the clash itself, not what it points to.
    if (lstatPath(target, existing) == 0) {
        switch (m_clash.resolve(node, target, existing)) {
        case Clash::Replace:
        case Clash::Merge:  // renaming onto a folder replaces it, never mixes contents
            replace = true;
            break;
        case Clash::KeepBoth: {
            FolderRef folder(targetDir);
            QByteArray finalName;
            // A free name is picked in the target's folder. When freeName does not answer Ok,
            // nothing more is recorded here.
            if (m_clash.freeName(folder.fd(), targetDir, newName, node.isDir(), finalName) != Status::Ok)
                return;
            target = posix::joinPath(targetDir, finalName);
            break;
        }
        case Clash::Skip:
        case Clash::Rename:  // the user's own rename: a second name is not asked for
        case Clash::Cancel:
        case Clash::Failed:
            return;
        case Clash::None:
        case Clash::Same:  // resolve() answers no such thing
            break;
        }
    }
    std::vector<RemoveFailure> leftovers;
    // On Replace the old object goes through renameReplacing, and its removal failures land in
    // leftovers. Otherwise renameNoReplace is used, which does not overwrite an existing object.
    if (m_run.attempt(source, QStringLiteral("Cannot rename \"%1\": %2."), [&] {
            return replace ? renameReplacing(source, target, &leftovers) : renameNoReplace(source, target);
        }) != Status::Ok)
        return;
    m_run.result().created.append(RunState::shown(target));
    FileOperationStep step;
    step.kind = FileOperationStepKind::Moved;
    step.from = RunState::shown(source);
    step.to = RunState::shown(target);
    // The Moved step goes into done only when readIdentity succeeds. The created entry and the
    // item count do not depend on it.
    if (readIdentity(step))
        m_run.result().done.append(step);
    m_run.itemDone(source);
    const QString replaced = RunState::shown(target);
    // This comes after the item is counted: leftovers do not undo the rename. Non-absolute
    // leftover paths are joined onto targetDir, and the answer's status is not used.
    m_removal.reportLeftovers(leftovers, targetDir, [&](const QString& path, const QString& error) {
        return QStringLiteral("Cannot remove \"%1\", left of the replaced \"%2\": %3.").arg(path, replaced, error);
    });
}

}  // namespace platform::fileops
