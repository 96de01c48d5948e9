/*
 * Settles a name clash at a destination for one node. resolve asks the conflict question, unless
 * renameOnCollision answers Keep Both, and turns the answer into a Clash. settle looks up the name
 * in the destination and asks about each object found. A renamed name is checked again by the next
 * pass, until it is free or another answer comes. For Keep Both it then fetches a free name
 * through freeName, which runs keepBothName under the run's attempt-and-ask handling.
 */
#include "platform/fileops/FileOperationClash_p.h"

#include "platform/posix/FileNameCheck.h"
#include "platform/posix/FileNameCodec.h"

namespace platform::fileops {

Clash ClashSettler::resolve(const Node& node, const QByteArray& target, const struct stat& existing)
{
    if (m_run.request().flags.renameOnCollision)
        return Clash::KeepBoth;
    ConflictQuestion question;
    question.source = RunState::shown(node.path);
    question.target = RunState::shown(target);
    question.sourceIsFolder = node.isDir();
    question.targetIsFolder = S_ISDIR(existing.st_mode);
    question.sourceSize = node.st.st_size;
    question.targetSize = existing.st_size;
    question.sourceModified = node.st.st_mtim.tv_sec;
    question.targetModified = existing.st_mtim.tv_sec;
    switch (m_run.askConflict(question)) {
    case ConflictAnswer::Replace:
        // Only folder onto folder merges; a folder onto a file, or a file onto a folder, is a
        // Replace.
        return node.isDir() && S_ISDIR(existing.st_mode) ? Clash::Merge : Clash::Replace;
    case ConflictAnswer::KeepBoth:
        return Clash::KeepBoth;
    case ConflictAnswer::Cancel:
        m_run.stopCancelled();
        return Clash::Cancel;
    case ConflictAnswer::Rename: {
        // The name comes from a user or a program: one component, never a
        // path that leads elsewhere.
        const QString chosen = m_run.askRenamedName(question);
        // A chosen name with a problem is not asked about again: it falls through to the Skip
        // handling below.
        if (fileNameProblem(chosen).isEmpty()) {
            m_renamed = encodeFileName(chosen);
            return Clash::Rename;
        }
        break;
    }
    case ConflictAnswer::Skip:
        break;
    }
    // A Skip, or a rejected renamed name, marks the whole result aborted and names the source
    // among the failed.
    m_run.result().aborted = true;
    m_run.result().failed.append(RunState::shown(node.path));
    return Clash::Skip;
}

Clash ClashSettler::settle(const Node& node, FolderRef& dest, QByteArray& name, QByteArray& target)
{
    struct stat existing;
    Clash clash = Clash::None;
    for (;;) {
        // When the name is free, the result is None, also after a Rename whose chosen name turned
        // out free; `name` and `target` then already hold that name.
        if (::fstatat(dest.fd(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
            return clash == Clash::Rename ? Clash::None : clash;
        // Tested on every pass, so a renamed name that leads to the source itself also yields Same
        // without a question.
        if (sameObject(existing, node.st))
            return Clash::Same;
        clash = resolve(node, target, existing);
        if (clash != Clash::Rename)
            break;
        name = m_renamed;
        target = posix::joinPath(dest.path(), name);
    }
    if (clash == Clash::KeepBoth) {
        QByteArray free;
        const Status named = freeName(dest.fd(), dest.path(), name, node.isDir(), free);
        if (named == Status::Ok) {
            name = free;
            target = posix::joinPath(dest.path(), name);
            return clash;
        }
        // Cancelled from freeName becomes Cancel; any other failure becomes Failed.
        clash = named == Status::Cancelled ? Clash::Cancel : Clash::Failed;
    }
    // A Skip or Failed node is counted as done here; a Cancel is not.
    if (clash == Clash::Skip || clash == Clash::Failed)
        m_run.skipBytes(node);
    return clash;
}

Status ClashSettler::freeName(int dir, const QByteArray& dirPath, const QByteArray& name, bool isFolder,
                              QByteArray& chosen)
{
    // The joined path names the object in the failure message; keepBothName's result decides
    // whether the run asks.
    return m_run.attempt(posix::joinPath(dirPath, name), QStringLiteral("Cannot find a free name beside \"%1\": %2."),
                         [&] { return keepBothName(dir, name, isFolder, chosen); });
}

}  // namespace platform::fileops
