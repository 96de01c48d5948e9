/*
 * Turns a request's sources into absolute byte paths and reads each source into a tree of Nodes.
 * Along the way it adds every item, and each regular file's size, to the run's progress totals.
 * expandSources expands masks and drops relative paths. scan stats one source and, for a folder,
 * hands it to listFolder. listFolder reads the names, stats them (spread over the run's workers
 * from 64 entries on), builds child Nodes and recurses into subfolders. Above kHeldDepth a
 * folder's handle stays open so its subfolders open relative to it; from that depth on, subfolders
 * reopen by full path.
 */
#include "platform/fileops/FileOperationScanner_p.h"

#include "platform/posix/FileNameCodec.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace platform::fileops {

namespace {

// A folder with at least this many entries has them stated several at a time.
constexpr std::size_t kParallelMinimumEntries = 64;

// Only * and ? make a mask; a name holding either is expanded unless the request asks for literal
// names.
bool isMask(const QString& name) { return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')); }

}  // namespace

QList<QByteArray> FileScanner::expandSources()
{
    QList<QByteArray> out;
    const FileOperationRequest& request = m_run.request();
    for (const QString& source : request.sources) {
        const QByteArray path = encodeFileName(source);
        const QByteArray name = posix::lastComponent(path);
        // Only the decoded last component is tested, so wildcards in parent folders are taken as
        // plain characters.
        if (!request.flags.literalNames && isMask(decodeFileName(name))) {
            expandMask(posix::parentPath(path), decodeFileName(name), out);
            continue;
        }
        // A relative path is reported and left out; the loop goes on after the error question
        // unless the run was stopped.
        if (!path.startsWith('/')) {
            m_run.askError(path, QStringLiteral("Cannot use \"%1\": the path is not absolute.").arg(source), EINVAL,
                           false);
            if (m_run.stopped())
                return out;
            continue;
        }
        out.append(path);
    }
    return out;
}

void FileScanner::expandMask(const QByteArray& dir, const QString& mask, QList<QByteArray>& out)
{
    // Matching ignores case: a mask of *.txt takes a.TXT too.
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    DirectoryReader reader(dir);
    if (!reader.isOpen()) {
        const int error = reader.error();
        m_run.askError(dir, QStringLiteral("Cannot read the folder \"%1\": %2.").arg(RunState::shown(dir), errorText(error)),
                       error, false);
        return;
    }
    QList<QByteArray> found;
    while (const DirectoryEntry* entry = reader.next()) {
        const QByteArray name = entry->nameBytes();
        if (!pattern.match(decodeFileName(name)).hasMatch())
            continue;
        struct stat st;
        // With filesOnly, only entries stated as folders are skipped; the entry itself is stated,
        // so a link to a folder is kept, as is an entry whose stat fails.
        if (m_run.request().flags.filesOnly
            && ::fstatat(reader.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            continue;
        found.append(posix::joinPath(dir, name));
    }
    // Sorted bytewise, so the order does not depend on how the file system lists entries.
    std::sort(found.begin(), found.end());
    out += found;
}

bool FileScanner::scan(QByteArray path, Node& node)
{
    // Trailing slashes are cut but the root stays: /a/b/ becomes /a/b with nameAt 3, and / stays
    // /.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    node.path = path;
    node.nameAt = path.lastIndexOf('/') + 1;
    if (const int error = lstatPath(path, node.st)) {
        // errno carries the failure to the caller along with the false return.
        errno = error;
        return false;
    }
    count(node);
    if (node.isDir())
        listFolder(DirectoryReader(openFolder(path, true)), node, 1);
    return true;
}

void FileScanner::count(const Node& node)
{
    FileOperationProgress& progress = m_run.progress();
    ++progress.itemsTotal;
    // Only regular files add bytes; folders, links and devices count as items alone.
    if (S_ISREG(node.st.st_mode))
        progress.bytesTotal += node.st.st_size;
}

// Lists `node`'s folder through `dir` and stats every entry relative to
// it: no path walk per entry.
void FileScanner::listFolder(DirectoryReader dir, Node& node, int depth)
{
    if (!dir.isOpen()) {
        node.listError = dir.error();
        return;
    }
    const int dirFd = dir.fd();
    std::vector<QByteArray> names;
    while (const DirectoryEntry* entry = dir.next())
        names.push_back(entry->nameBytes());
    std::vector<struct stat> stats(names.size());
    // char, not bool: threads writing neighbouring slots must not share the bits of a
    // vector<bool>.
    std::vector<char> found(names.size(), 0);
    // Each caller claims the next unclaimed index, so workers split the entries without locks and
    // each writes only its own slots.
    auto statFrom = [&](std::atomic<std::size_t>& next) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < names.size();)
            found[k] = ::fstatat(dirFd, names[k].constData(), &stats[k], AT_SYMLINK_NOFOLLOW) == 0;
    };
    std::atomic<std::size_t> next{0};
    // e.g. 63 entries are stated on this thread, 64 or more by the workers.
    if (names.size() >= kParallelMinimumEntries)
        m_run.workers().run([&] { statFrom(next); });
    else
        statFrom(next);
    // A cancel leaves this node with no children.
    if (m_run.cancelRequested())
        return;
    node.children.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        // A child that vanished since the listing is simply not there.
        if (!found[k])
            continue;
        const QByteArray& name = names[k];
        Node child;
        child.st = stats[k];
        child.path = posix::joinPath(node.path, name);
        // nameAt points past the last slash: /a joined with b gives /a/b, size 4 minus 1, so 3.
        child.nameAt = child.path.size() - name.size();
        count(child);
        node.children.push_back(std::move(child));
    }
    // Above kHeldDepth the handle stays open and children open relative to it; from there on it is
    // closed first so a deep tree does not hold one handle per level, and children reopen by full
    // path.
    const bool keep = depth < kHeldDepth;
    if (!keep)
        dir.close();
    for (Node& child : node.children) {
        if (m_run.cancelRequested())
            return;
        if (child.isDir())
            listFolder(keep ? DirectoryReader(dirFd, child.cname(), DirectoryReader::Links::Refuse)
                            : DirectoryReader(openFolder(child.path, true)),
                       child, depth + 1);
    }
}

}  // namespace platform::fileops
