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
    case Clash::Same:
        return sameObjectThere(node, dest, target);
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
    return removeCopiedSource(node, posix::joinPath(dest.path(), name));
}

// Already there under another path (its folder seen through a bind mount
// or a link): nothing to do. A hard link of it in another folder is no
// move of it: refused, both names stay.
Status MoveStep::sameObjectThere(const Node& node, FolderRef& dest, const QByteArray& target)
{
    m_run.skipBytes(node);
    struct stat from, into;
    if (statPath(posix::parentPath(node.path), from) == 0 && ::fstat(dest.fd(), &into) == 0
        && sameObject(from, into))
        return Status::Ok;
    return m_run.askError(node.path,
                          QStringLiteral("Cannot move \"%1\" onto itself: \"%2\" is the same object.")
                              .arg(RunState::shown(node.path), RunState::shown(target)),
                          EINVAL, false);
}

// What the copy took, as the scan found it: the same object (device and
// inode) and, but for a folder, the same size and modification time. A
// folder goes when all it held went and nothing new came in.
bool MoveStep::removeCopied(const Node& node, std::vector<RemoveFailure>& failures,
                            std::vector<RemoveFailure>& kept)
{
    struct stat now;
    if (const int error = lstatPath(node.path, now)) {
        if (error == ENOENT)
            return true;  // gone already: removed by a retry, or by someone else
        failures.push_back({node.path, error});
        return false;
    }
    const bool unchanged = sameObject(now, node.st) && (now.st_mode & S_IFMT) == (node.st.st_mode & S_IFMT)
                           && (node.isDir()
                               || (now.st_size == node.st.st_size && now.st_mtim.tv_sec == node.st.st_mtim.tv_sec
                                   && now.st_mtim.tv_nsec == node.st.st_mtim.tv_nsec));
    if (!unchanged) {
        kept.push_back({node.path, EBUSY});
        return false;
    }
    bool emptied = true;
    for (const Node& child : node.children)
        emptied = removeCopied(child, failures, kept) && emptied;
    if (!emptied)
        return false;  // it stays for what stays inside it
    const AtPath at(node.path);
    if (!at.error() && ::unlinkat(at.dir(), at.name(), node.isDir() ? AT_REMOVEDIR : 0) == 0)
        return true;
    const int error = at.error() ? at.error() : errno;
    if (error == ENOENT)
        return true;
    if (node.isDir() && (error == ENOTEMPTY || error == EEXIST))
        kept.push_back({node.path, ENOTEMPTY});
    else
        failures.push_back({node.path, error});
    return false;
}

Status MoveStep::removeCopiedSource(const Node& node, const QByteArray& copy)
{
    std::vector<RemoveFailure> kept;
    for (;;) {
        std::vector<RemoveFailure> failures;
        kept.clear();
        if (removeCopied(node, failures, kept) || failures.empty())
            break;
        // Retry: what was removed is gone, the rest is tried again.
        const Status status = m_copy.removal().ask(failures, [](const QString& path, const QString& error) {
            return QStringLiteral("Cannot remove \"%1\" after copying it: %2.").arg(path, error);
        }, true);
        if (status != Status::Ok)
            return status;
    }
    if (kept.empty())
        return Status::Ok;
    return reportKept(kept, copy);
}

Status MoveStep::reportKept(const std::vector<RemoveFailure>& kept, const QByteArray& copy)
{
    const QString copied = RunState::shown(copy);
    return m_copy.removal().ask(kept, [&](const QString& path, const QString& error) {
        Q_UNUSED(error);
        return QStringLiteral("Kept \"%1\": it changed while it was moved, so it was not removed (the copy is "
                              "\"%2\").")
            .arg(path, copied);
    }, false);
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
    // objects stays, and so does one that something new came into
    // meanwhile (said, as it is not what the user expects).
    if (status == Status::Ok) {
        const int error = removeEmptyFolder(node.path);
        if ((error == ENOTEMPTY || error == EEXIST)
            && reportKept({{node.path, ENOTEMPTY}}, target) == Status::Cancelled) {
            ++m_run.progress().itemsDone;
            return Status::Cancelled;
        }
    }
    ++m_run.progress().itemsDone;
    return status;
}

}  // namespace platform::fileops
