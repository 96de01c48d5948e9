/*
 * Builds file items from what lstat and stat report, and turns a relative path into a chain of
 * such items. makeFileItemFromDisk states an entry without following links, then follows a link
 * once to take the target's facts and folder bit. parseFileItems walks the path one component at a
 * time: it reads the hidden names of the current folder, states the component inside it and
 * appends the new item to a growing list. Errors come back as errno values, and the result stays
 * empty on any failure.
 */
#include "platform/namespace/FileItems.h"

#include "platform/posix/PosixPath.h"

#include <QSet>

#include <cerrno>
#include <dirent.h>

namespace platform {

FileFacts fileFactsOf(const struct stat& st)
{
    FileFacts facts;
    // Directories record size 0 rather than whatever st_size the file system reports for them.
    facts.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    facts.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    facts.modifiedNanoseconds = std::uint32_t(st.st_mtim.tv_nsec);
    facts.mode = std::uint32_t(st.st_mode);
    return facts;
}

QDateTime modifiedTimeOf(const FileFacts& facts)
{
    // Sub-millisecond precision is dropped. For example, 10 s and 999999999 ns give 10*1000 + 999
    // = 10999 ms.
    return QDateTime::fromMSecsSinceEpoch(facts.modifiedSeconds * 1000 + facts.modifiedNanoseconds / 1000000,
                                          Qt::UTC);
}

IdListPtr makeFileItemFromDisk(const QByteArray& dir, const QByteArray& name, bool hidden, int& error)
{
    struct stat st;
    // The false argument states the entry itself, so a symbolic link is seen as a link here.
    error = posix::statAt(dir, name, st, false);
    if (error)
        return nullptr;
    // The ?: binds looser than ||, so an entry is Hidden when it is listed in .hidden or its name
    // starts with a dot.
    std::uint8_t flags = hidden || name.startsWith('.') ? fileflag::Hidden : 0;
    // dtype comes from the lstat mode, so a link keeps its link type even when the target's facts
    // replace the link's own.
    const std::uint8_t dtype = std::uint8_t(IFTODT(st.st_mode));
    FileFacts facts = fileFactsOf(st);
    if (S_ISLNK(st.st_mode)) {
        flags |= fileflag::Link;
        struct stat target;
        // When the target cannot be stated (a dangling link), the item keeps the link's own facts
        // and gets no Folder bit.
        if (posix::statAt(dir, name, target, true) == 0) {
            facts = fileFactsOf(target);
            if (S_ISDIR(target.st_mode))
                flags |= fileflag::Folder;
        }
    } else if (S_ISDIR(st.st_mode)) {
        flags |= fileflag::Folder;
    }
    IdListPtr item = makeFileItem(name.constData(), int(name.size()), flags, dtype, &facts);
    // makeFileItem returns none for an empty name, an oversized payload or a failed allocation;
    // each case is reported here as ENAMETOOLONG.
    if (!item)
        error = ENAMETOOLONG;
    return item;
}

int parseFileItems(const QByteArray& dir, const QByteArray& relative, IdListPtr& result)
{
    // Cleared first so that every early return leaves the caller with no list.
    result.reset();
    if (relative.isEmpty() || relative.startsWith('/'))
        return EINVAL;
    IdListPtr list(idListEmpty());
    QByteArray current = dir;
    // Starts true so the first component is looked up directly in `dir`.
    bool lastWasFolder = true;
    // "a//b/" splits into "a", "", "b", "". The empty parts are skipped, so repeated and trailing
    // slashes are harmless.
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // ".." is refused rather than resolved, so the list can never climb above `dir`.
        if (part == "..")
            return EINVAL;
        // A component after a non-folder fails, for example "notes.txt/x" gives ENOTDIR.
        if (!lastWasFolder)
            return ENOTDIR;
        QSet<QByteArray> hidden;
        // If the folder cannot be opened, the hidden set stays empty and only dot names become
        // hidden.
        if (posix::Fd fd = posix::openDirectory(current))
            hidden = posix::readHiddenNames(fd.get());
        int error = 0;
        IdListPtr item = makeFileItemFromDisk(current, part, hidden.contains(part), error);
        if (!item)
            return error;
        FileItemView view;
        readFileItem(item.get(), view);
        // isFolder also holds for a link to a directory, so the walk can continue through such
        // links.
        lastWasFolder = view.isFolder();
        // idListConcat allocates a fresh list, and reset frees the previous one. `item` is freed
        // at the end of the iteration.
        list.reset(idListConcat(list.get(), item.get()));
        if (!list)
            return ENOMEM;
        current = posix::joinPath(current, part);
    }
    // A relative path made only of "." and slashes, such as "./.", yields no items and is refused.
    if (idListCount(list.get()) == 0)
        return EINVAL;
    result = std::move(list);
    return 0;
}

}  // namespace platform
