#include "platform/fileops/FileOperationMove_p.h"

namespace platform::fileops {

Status MoveStep::moveNode(const Node& node, FolderRef& dest, QByteArray name, QByteArray* finalName)
{
    if (m_run.cancelled())
        return Status::Cancelled;
    if (const Status opened = m_run.attempt(dest.path(), QStringLiteral("Cannot open the folder \"%1\": %2."),
                                            [&] { return dest.open(); });
        opened != Status::Ok) {
        m_run.skipBytes(node);
        return opened;
    }
    QByteArray target = posix::joinPath(dest.path(), name);
    bool replace = false;
    switch (m_copy.clash().settle(node, dest, name, target)) {
    case Clash::None:
    case Clash::Rename:  // settled: the chosen name is in `name`
    case Clash::KeepBoth:
        break;
    case Clash::Replace:
        replace = true;
        break;
    case Clash::Merge:
        return mergeFolder(node, dest, target);
    case Clash::Skip:
        return Status::Skipped;
    case Clash::Failed:
        return Status::Failed;
    case Clash::Cancel:
        return Status::Cancelled;
    }
    if (finalName)
        *finalName = name;
    std::vector<RemoveFailure> leftovers;
    const auto rename = [&] {
        return replace ? renameReplacing(node.path, target, &leftovers) : renameNoReplace(node.path, target);
    };
    const int error = rename();
    if (error == EEXIST)
        return moveNode(node, dest, name, finalName);  // made meanwhile: ask again
    if (error == EXDEV)
        return moveAcrossVolumes(node, dest, name, replace);
    if (error) {
        const Status status = m_run.attempt(node.path, QStringLiteral("Cannot move \"%1\": %2."), rename);
        if (status != Status::Ok)
            return status;
    }
    m_run.skipBytes(node);  // counts the subtree as done
    return m_copy.reportLeftovers(leftovers, dest.path(), target) == Status::Cancelled ? Status::Cancelled
                                                                                        : Status::Ok;
}

// Another volume: copy, and delete the source only once its whole copy is
// in place. A copy that is not whole is taken back by the copy step itself
// (it never replaces anything then); what a move across volumes made at the
// top is taken back here.
Status MoveStep::moveAcrossVolumes(const Node& node, FolderRef& dest, const QByteArray& name, bool replace)
{
    std::vector<QByteArray> created;
    FolderRef source(posix::parentPath(node.path));
    const Status copied = m_copy.copyNode(node, source, dest, name, replace, created);
    if (copied != Status::Ok) {
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            m_copy.removal().remove(*it, RemoveMode::OwnOutput, [](const QString& path, const QString& error) {
                return QStringLiteral("Cannot remove the partial copy \"%1\": %2.").arg(path, error);
            });
        }
        if (copied == Status::Skipped)
            m_run.result().aborted = true;
        return copied;
    }
    return m_copy.removal().remove(node.path, RemoveMode::AsFound, [](const QString& path, const QString& error) {
        return QStringLiteral("Cannot remove \"%1\" after copying it: %2.").arg(path, error);
    });
}

Status MoveStep::mergeFolder(const Node& node, FolderRef& dest, const QByteArray& target)
{
    Status status = Status::Ok;
    if (m_copy.enterFolder() > kHeldDepth)
        dest.release();
    FolderRef into(target);
    // Like a copy into it, a move into a folder clears the builds that
    // copies whose process ended left there (docs/platform.md).
    removeStaleParts(into.fd());
    for (const Node& child : node.children) {
        const Status childStatus = moveNode(child, into, child.name(), nullptr);
        if (childStatus == Status::Cancelled) {
            m_copy.leaveFolder();
            return childStatus;
        }
        if (childStatus != Status::Ok)
            status = childStatus;
    }
    m_copy.leaveFolder();
    // The emptied source folder goes; one that still holds skipped
    // objects stays.
    if (status == Status::Ok)
        removeEmptyFolder(node.path);
    ++m_run.progress().itemsDone;
    return status;
}

}  // namespace platform::fileops
