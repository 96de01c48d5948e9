#include "platform/fileops/FileOperationCopy_p.h"

namespace platform::fileops {

namespace {

RemovalSentence partialCopySentence()
{
    return [](const QString& path, const QString& error) {
        return QStringLiteral("Cannot remove the partial copy \"%1\": %2.").arg(path, error);
    };
}

}  // namespace

CopyStep::CopyStep(RunState& run)
    : m_run(run), m_clash(run), m_removal(run), m_wholeOnly(run.request().kind == FileOperationKind::Move)
{
}

Status CopyStep::openFolders(FolderRef& source, FolderRef& dest, const Node& node)
{
    for (FolderRef* folder : {&source, &dest}) {
        const Status status = m_run.attempt(folder->path(), QStringLiteral("Cannot open the folder \"%1\": %2."),
                                            [&] { return folder->open(); });
        if (status != Status::Ok) {
            m_run.skipBytes(node);
            return status;
        }
    }
    return Status::Ok;
}

Status CopyStep::copyNode(const Node& node, FolderRef& source, FolderRef& dest, QByteArray name, bool replace,
                          std::vector<QByteArray>& created, QByteArray* finalName)
{
    if (m_run.cancelled())
        return Status::Cancelled;
    if (const Status opened = openFolders(source, dest, node); opened != Status::Ok)
        return opened;
    QByteArray target = posix::joinPath(dest.path(), name);
    bool merge = false;
    // A folder made ahead in a new tree is its own copy, not a clash.
    const bool madeAhead = node.isDir() && m_copiedAhead.count(&node) != 0;
    if (!replace && !madeAhead) {
        switch (m_clash.settle(node, dest, name, target)) {
        case Clash::None:
        case Clash::Rename:  // settled: the chosen name is in `name`
        case Clash::KeepBoth:
            break;
        case Clash::Replace:
            replace = true;
            break;
        case Clash::Merge:
            merge = true;
            break;
        case Clash::Skip:
            return Status::Skipped;
        case Clash::Failed:
            return Status::Failed;
        case Clash::Cancel:
            return Status::Cancelled;
        case Clash::Same:
            m_run.skipBytes(node);
            return m_run.askError(node.path,
                                  QStringLiteral("Cannot copy \"%1\" onto itself: \"%2\" is the same object.")
                                      .arg(RunState::shown(node.path), RunState::shown(target)),
                                  EINVAL, false);
        }
    }
    if (finalName)
        *finalName = name;

    if (S_ISREG(node.st.st_mode))
        return copyFile(node, source, dest, name, target, replace, created, finalName);
    if (S_ISLNK(node.st.st_mode)) {
        std::vector<RemoveFailure> leftovers;
        const Status status = m_run.attempt(node.path, QStringLiteral("Cannot copy the link \"%1\": %2."), [&] {
            return copySymlink(source.fd(), node.cname(), node.st, dest.fd(), name, replace, &leftovers, m_wholeOnly);
        });
        return status == Status::Ok ? madeFile(node, target, created, leftovers, dest.path()) : status;
    }
    if (node.isDir())
        return copyFolder(node, source, dest, name, target, replace, merge, created);

    // FIFOs, sockets and devices are never opened.
    return m_run.askError(node.path,
                          QStringLiteral("Cannot copy \"%1\": it is a special file (a pipe, socket or device).")
                              .arg(RunState::shown(node.path)),
                          EINVAL, false);
}

Status CopyStep::copyFile(const Node& node, FolderRef& source, FolderRef& dest, const QByteArray& name,
                          const QByteArray& target, bool replace, std::vector<QByteArray>& created,
                          QByteArray* finalName)
{
    std::vector<RemoveFailure> leftovers;
    // A file whose source has several links, one of which this operation
    // copied already, becomes a link to that copy. What keeps the link from
    // being made (the copy is gone, the file system has no links or too
    // many) leaves the file to be copied as usual.
    if (const QByteArray* first = firstCopyOf(node)) {
        const int error = linkToCopy(*first, dest.fd(), name, replace && !m_insideHidden, &leftovers);
        if (!error) {
            m_run.addBytes(node.st.st_size);
            return madeFile(node, target, created, leftovers, dest.path());
        }
        if (error == EEXIST && !replace && !m_insideHidden)
            return copyNode(node, source, dest, name, false, created, finalName);  // made meanwhile: ask again
        leftovers.clear();
    }
    // A large file takes long: the progress names it while it is copied,
    // not only once it is done.
    m_run.progress().current = RunState::shown(node.path);
    qint64 done = 0;
    const auto counted = [&](qint64 bytes) {
        done += bytes;
        return m_run.addBytes(bytes);
    };
    const qint64 blockSize = m_run.settings().blockSize;
    for (;;) {
        const int error = m_insideHidden
                              ? copyRegularFileDirect(source.fd(), node.cname(), dest.fd(), name.constData(),
                                                      blockSize, counted, m_wholeOnly)
                              : copyRegularFile(source.fd(), node.cname(), dest.fd(), name, replace, blockSize,
                                                counted, &leftovers, m_wholeOnly);
        if (!error)
            break;
        m_run.progress().bytesDone -= done;
        done = 0;
        if (error == ECANCELED && m_run.cancelRequested()) {
            m_run.stopCancelled();
            return Status::Cancelled;
        }
        if (error == EEXIST && !replace) {
            // Someone made the target meanwhile: ask again.
            return copyNode(node, source, dest, name, false, created, finalName);
        }
        const Status status = m_run.askError(
            node.path,
            QStringLiteral("Cannot copy \"%1\": %2.").arg(RunState::shown(node.path), errorText(error)), error);
        if (status != Status::Ok) {
            m_run.skipBytes(node);
            return status;
        }
    }
    if (node.st.st_nlink > 1)
        m_firstCopies.emplace(std::make_pair(node.st.st_dev, node.st.st_ino), target);
    return madeFile(node, target, created, leftovers, dest.path());
}

Status CopyStep::madeFile(const Node& node, const QByteArray& target, std::vector<QByteArray>& created,
                          const std::vector<RemoveFailure>& leftovers, const QByteArray& folder)
{
    recordMade(created, target);
    m_run.itemDone(node.path);
    return reportLeftovers(leftovers, folder, target) == Status::Cancelled ? Status::Cancelled : Status::Ok;
}

const QByteArray* CopyStep::firstCopyOf(const Node& node) const
{
    if (node.st.st_nlink < 2)
        return nullptr;
    const auto first = m_firstCopies.find({node.st.st_dev, node.st.st_ino});
    return first == m_firstCopies.end() ? nullptr : &first->second;
}

void CopyStep::buildInstalled(const QByteArray& build, const QByteArray& target)
{
    const QByteArray prefix = build + '/';
    for (auto& entry : m_firstCopies)
        if (entry.second.startsWith(prefix))
            entry.second = target + entry.second.mid(build.size());
}

Status CopyStep::copyFolder(const Node& node, FolderRef& source, FolderRef& dest, const QByteArray& name,
                            const QByteArray& target, bool replace, bool merge, std::vector<QByteArray>& created)
{
    // A new folder is built under a hidden name and appears under its own
    // name only when its contents are in (a replaced object is swapped
    // out then). Inside it, nobody waits for files by their names, so
    // they are written straight to them.
    const bool hiddenBuild = !merge && m_insideHidden == 0;
    const QByteArray buildName = hiddenBuild ? temporaryName(dest.fd()) : name;
    const QByteArray build = posix::joinPath(dest.path(), buildName);
    const std::size_t buildIndex = created.size();
    // A hidden build is held while it is built (holdPart): a clean-up by
    // another copy into the same folder leaves it alone until it is in
    // place or taken back.
    posix::Fd heldBuild;
    if (!merge && !m_copiedAhead.count(&node)) {
        const Status made = m_run.attempt(target, QStringLiteral("Cannot create the folder \"%1\": %2."), [&] {
            return hiddenBuild ? makeHeldFolder(dest.fd(), buildName, 0700, heldBuild)
                               : makeFolderAt(dest.fd(), buildName.constData(), 0700);
        });
        if (made != Status::Ok) {
            m_run.skipBytes(node);
            return made;
        }
        recordMade(created, build);
    }
    if (hiddenBuild)
        ++m_insideHidden;
    Status status = Status::Ok;
    if (node.listError) {
        status = m_run.askError(node.path, QStringLiteral("Cannot read the folder \"%1\": %2.")
                                               .arg(RunState::shown(node.path), errorText(node.listError)),
                                node.listError, false);
    }
    if (enterFolder() > kHeldDepth) {
        source.release();
        dest.release();
    }
    {
        FolderRef from(node.path), into(build);
        // A folder merged into may hold what an earlier copy left when its
        // process ended (docs/platform.md, "Stale builds").
        if (merge)
            removeStaleParts(into.fd());
        // Into a tree just begun, files cannot clash: its files are copied
        // several at a time (the rest, and any that failed, one by one
        // below).
        if (hiddenBuild && status == Status::Ok)
            copyFilesAhead(node, build);
        for (const Node& child : node.children) {
            if (status == Status::Cancelled || m_run.cancelled()) {
                status = Status::Cancelled;
                break;
            }
            if (!child.isDir() && m_copiedAhead.count(&child))
                continue;
            const Status childStatus = copyNode(child, from, into, child.name(), false, created);
            if (childStatus != Status::Ok && status == Status::Ok)
                status = childStatus;
            if (childStatus == Status::Cancelled)
                status = Status::Cancelled;
        }
        // After the contents, as cp -a does: a default ACL copied first
        // would be inherited by files that do not have it.
        if (!merge && status != Status::Cancelled && from.fd() >= 0 && into.fd() >= 0)
            copyExtendedAttributes(from.fd(), into.fd(), m_wholeOnly);
    }
    leaveFolder();
    if (hiddenBuild) {
        --m_insideHidden;
        m_copiedAhead.clear();  // the tree is walked; its nodes may go
    }
    if (!merge && status != Status::Cancelled)
        setFolderMetadataAt(dest.fd(), buildName.constData(), node.st, m_wholeOnly);
    if (hiddenBuild) {
        // A cancelled folder leaves nothing behind; nor does a move's folder
        // that is not whole. What a copy could copy goes in place, also when
        // parts were skipped (the source is still there for the rest).
        if (status == Status::Cancelled || (m_wholeOnly && status != Status::Ok)) {
            created.resize(buildIndex);
            const Status removed = takeBack(build);
            return removed == Status::Cancelled ? Status::Cancelled : status;
        }
        if (const Status installed = installBuild(dest, buildName, name, target, replace); installed != Status::Ok) {
            created.resize(buildIndex);
            return installed;
        }
        created[buildIndex] = target;
        buildInstalled(build, target);
    }
    m_run.itemDone(node.path);
    return status;
}

Status CopyStep::installBuild(FolderRef& dest, const QByteArray& buildName, const QByteArray& name,
                              const QByteArray& target, bool replace)
{
    std::vector<RemoveFailure> leftovers;
    const Status installed = m_run.attempt(target, QStringLiteral("Cannot put \"%1\" in place: %2."), [&] {
        const int dir = dest.fd();
        return replace ? renameReplacing(dir, buildName.constData(), dir, name.constData(), &leftovers)
                       : renameNoReplace(dir, buildName.constData(), dir, name.constData());
    });
    if (installed != Status::Ok) {
        takeBack(posix::joinPath(dest.path(), buildName));
        return installed;
    }
    return reportLeftovers(leftovers, dest.path(), target) == Status::Cancelled ? Status::Cancelled : Status::Ok;
}

// Removes what this operation made (read-only folders of the copy
// included), naming what stays.
Status CopyStep::takeBack(const QByteArray& path) { return m_removal.remove(path, RemoveMode::OwnOutput, partialCopySentence()); }

Status CopyStep::reportLeftovers(const std::vector<RemoveFailure>& leftovers, const QByteArray& folder,
                                 const QByteArray& target)
{
    const QString replaced = RunState::shown(target);
    return m_removal.reportLeftovers(leftovers, folder, [&](const QString& path, const QString& error) {
        return QStringLiteral("Cannot remove \"%1\", left of the replaced \"%2\": %3.").arg(path, replaced, error);
    });
}

// What a copy made, so that a move that fails can take it back. Inside a
// folder still under its hidden name nothing needs recording: that folder
// goes whole.
void CopyStep::recordMade(std::vector<QByteArray>& created, const QByteArray& path)
{
    if (m_insideHidden == 0)
        created.push_back(path);
}

}  // namespace platform::fileops
