/*
 * Records and checks the identity undo relies on. setIdentity stores device, inode and kind; for a
 * file or link it adds size and modification time in nanoseconds, and for a folder a SHA-1 digest
 * of everything below it. unchangedSince compares a fresh stat with that record, reading the
 * digest again for a folder. folderDigest walks the tree in sorted name order and hashes each
 * entry's name, type and inode. For entries that are not folders it also hashes size and
 * modification time.
 */
#include "platform/fileops/FileOperationSteps_p.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/fileops/FileOperationTree_p.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace platform::fileops {

namespace {

void addStat(QCryptographicHash& hash, const struct stat& st)
{
    // A folder's size and time are zeroed, so what changes inside a subfolder shows only through
    // that subfolder's own entries.
    const qint64 facts[] = {qint64(st.st_mode & S_IFMT), qint64(st.st_ino),
                            S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size),
                            S_ISDIR(st.st_mode) ? 0 : qint64(st.st_mtim.tv_sec),
                            S_ISDIR(st.st_mode) ? 0 : qint64(st.st_mtim.tv_nsec)};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(facts), sizeof facts));
}

// Entries in name order, so the digest does not depend on the order the
// file system lists them in.
void digestFolder(QCryptographicHash& hash, const QByteArray& path, int depth)
{
    DirectoryReader reader(path);
    if (!reader.isOpen()) {
        // An unreadable folder still adds a marker, so it hashes differently from an empty one.
        hash.addData(QByteArrayView("\x01unreadable"));
        return;
    }
    std::vector<QByteArray> names;
    while (const DirectoryEntry* entry = reader.next())
        names.push_back(entry->nameBytes());
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(reader.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone while read: not part of what it holds
        hash.addData(name);
        // The zero byte ends the name, so a name and the facts after it cannot run together like a
        // longer name.
        hash.addData(QByteArrayView("\0", 1));
        addStat(hash, st);
        // Deep trees: the levels above are let go (paths of any length).
        if (S_ISDIR(st.st_mode)) {
            // From kHeldDepth on, this level's handle is closed during the descent and reopened
            // after; names is already read, so the new reader serves only fstatat.
            if (depth >= kHeldDepth)
                reader.close();
            digestFolder(hash, posix::joinPath(path, name), depth + 1);
            if (!reader.isOpen() && depth >= kHeldDepth)
                reader = DirectoryReader(path);
        }
    }
}

}  // namespace

QByteArray folderDigest(const QByteArray& path)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    digestFolder(hash, path, 0);
    return hash.result();
}

void setIdentity(FileOperationStep& step, const struct stat& st)
{
    step.folder = S_ISDIR(st.st_mode);
    step.device = st.st_dev;
    step.inode = st.st_ino;
    step.size = step.folder ? 0 : st.st_size;
    // e.g. 12 s and 5 ns give 12000000005.
    step.modifiedNs = step.folder ? 0 : qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The digest is read from step.to, so st must describe the object there.
    step.contents = step.folder ? folderDigest(encodeFileName(step.to)) : QByteArray();
}

bool readIdentity(FileOperationStep& step)
{
    struct stat st;
    if (lstatPath(encodeFileName(step.to), st) != 0)
        return false;
    setIdentity(step, st);
    return true;
}

bool unchangedSince(const FileOperationStep& step, const struct stat& now, const QByteArray& path)
{
    // A different device, inode or kind settles it without reading contents.
    if (quint64(now.st_dev) != step.device || quint64(now.st_ino) != step.inode
        || S_ISDIR(now.st_mode) != step.folder)
        return false;
    // A folder's whole tree is read again and compared with the recorded digest.
    if (step.folder)
        return folderDigest(path) == step.contents;
    return now.st_size == step.size
           && qint64(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec == step.modifiedNs;
}

}  // namespace platform::fileops
