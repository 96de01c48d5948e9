#include "platform/fileops/FileOperationTransfer_p.h"

#include "platform/posix/FileNameCodec.h"

namespace platform::fileops {

namespace {

int makePath(const QByteArray& path)
{
    QByteArray built;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty())
            continue;
        built += "/" + part;
        const AtPath at(built);
        if (at.error())
            return at.error();
        if (::mkdirat(at.dir(), at.name(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// Whether `folder` is one of the folders of the scanned tree (by device
// and inode): a destination there lies inside the source, whatever path
// names it.
bool holdsFolder(const Node& node, const struct stat& folder)
{
    if (!node.isDir())
        return false;
    if (sameObject(node.st, folder))
        return true;
    for (const Node& child : node.children)
        if (holdsFolder(child, folder))
            return true;
    return false;
}

}  // namespace

void TransferStep::run(const QList<QByteArray>& sources)
{
    const FileOperationRequest& request = m_run.request();
    QByteArray dest = encodeFileName(request.destination);
    while (dest.size() > 1 && dest.endsWith('/'))
        dest.chop(1);
    if (!dest.startsWith('/')) {
        m_run.askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: the path is not absolute.")
                                 .arg(request.destination),
                       EINVAL, false);
        return;
    }
    std::vector<Node> roots = scanSources(sources);
    if (m_run.stopped())
        return;
    m_run.reportProgress(true);
    // Refused before anything is made: a refused folder leaves no trace.
    std::vector<const Node*> accepted;
    for (const Node& node : roots) {
        if (refusedIntoItself(node, dest)) {
            if (m_run.stopped())
                return;
            continue;
        }
        accepted.push_back(&node);
    }
    if (accepted.empty() || !makeDestination(dest))
        return;
    FolderRef destFolder(dest);
    // What copies into this folder left when their process ended goes
    // (docs/platform.md, "Stale builds").
    removeStaleParts(destFolder.fd());

    const bool move = request.kind == FileOperationKind::Move;
    struct stat destStat {};
    const bool destKnown = ::fstat(destFolder.fd(), &destStat) == 0;
    for (const Node* node : accepted) {
        if (m_run.cancelled())
            return;
        const QByteArray name = node->name();
        const QByteArray target = posix::joinPath(dest, name);
        // Its own folder, also under another path (a bind mount, a link):
        // the target is the source itself.
        struct stat parent;
        if (target == node->path
            || (destKnown && statPath(posix::parentPath(node->path), parent) == 0 && sameObject(parent, destStat))) {
            if (move)
                m_run.itemDone(node->path);  // already where it should go
            else
                duplicateBeside(*node, destFolder);
            continue;
        }
        if (move)
            moveTop(*node, destFolder, name);
        else
            copyTop(*node, destFolder, name);
    }
}

std::vector<Node> TransferStep::scanSources(const QList<QByteArray>& sources)
{
    std::vector<Node> roots;
    for (const QByteArray& source : sources) {
        Node node;
        while (!m_scanner.scan(source, node)) {
            const int error = errno;
            if (m_run.askError(source, QStringLiteral("Cannot find \"%1\": %2.")
                                           .arg(RunState::shown(source), errorText(error)),
                               error) != Status::Ok) {
                node.path.clear();
                break;
            }
        }
        if (m_run.stopped())
            return roots;
        if (!node.path.isEmpty())
            roots.push_back(std::move(node));
    }
    return roots;
}

bool TransferStep::refusedIntoItself(const Node& node, const QByteArray& dest)
{
    if (!node.isDir())
        return false;
    // Both ways: the destination's ancestors against the source, and the
    // destination's folder against every folder of the source (a bind
    // mount of a subfolder has ancestors of its own).
    struct stat landing;
    if (!isSameOrInside(dest, node.path)
        && !(existingAncestorStat(dest, landing) == 0 && holdsFolder(node, landing)))
        return false;
    const bool move = m_run.request().kind == FileOperationKind::Move;
    m_run.askError(node.path,
                   QStringLiteral("Cannot %1 \"%2\": the destination folder is inside the source folder.")
                       .arg(move ? QStringLiteral("move") : QStringLiteral("copy"), RunState::shown(node.path)),
                   EINVAL, false);
    return true;
}

bool TransferStep::makeDestination(const QByteArray& dest)
{
    for (;;) {
        struct stat destStat;
        int error = statPath(dest, destStat);
        if (!error && S_ISDIR(destStat.st_mode))
            return true;
        if (error == ENOENT) {
            if (m_run.attempt(dest, QStringLiteral("Cannot create the folder \"%1\": %2."),
                              [&] { return makePath(dest); }) != Status::Ok)
                return false;
            continue;
        }
        if (!error)
            error = ENOTDIR;
        if (m_run.askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: %2.")
                                     .arg(RunState::shown(dest), errorText(error)),
                           error) != Status::Ok)
            return false;
    }
}

// A copy into its own folder is a duplicate beside it: "name (2)".
void TransferStep::duplicateBeside(const Node& node, FolderRef& destFolder)
{
    QByteArray copyName;
    if (m_copy.clash().freeName(destFolder.fd(), destFolder.path(), node.name(), node.isDir(), copyName)
        != Status::Ok) {
        m_run.skipBytes(node);
        return;
    }
    std::vector<QByteArray> created;
    FolderRef sourceFolder(posix::parentPath(node.path));
    if (m_copy.copyNode(node, sourceFolder, destFolder, copyName, false, created) == Status::Ok)
        m_run.result().created.append(RunState::shown(posix::joinPath(destFolder.path(), copyName)));
}

void TransferStep::copyTop(const Node& node, FolderRef& dest, const QByteArray& name)
{
    std::vector<QByteArray> created;
    QByteArray finalName = name;
    FolderRef source(posix::parentPath(node.path));
    const Status status = m_copy.copyNode(node, source, dest, name, false, created, &finalName);
    if (status == Status::Ok || !created.empty())
        m_run.result().created.append(RunState::shown(posix::joinPath(dest.path(), finalName)));
}

void TransferStep::moveTop(const Node& node, FolderRef& dest, const QByteArray& name)
{
    QByteArray finalName = name;
    if (m_move.moveNode(node, dest, name, &finalName) == Status::Ok)
        m_run.result().created.append(RunState::shown(posix::joinPath(dest.path(), finalName)));
}

}  // namespace platform::fileops
