#pragma once

#include "platform/posix/PosixPath.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The lowest pieces of the file-operation engine, on raw byte names: paths
// of any length, folders, renames that never replace, the engine's own
// hidden names, and the user's text for an errno. Every function answers 0
// or an errno unless it says otherwise; all are safe on any thread. Most
// work relative to folder descriptors: a folder's descriptor is opened once
// for all its entries (no path walk per call), and paths longer than
// PATH_MAX work because the kernel never sees more than one name at a time.
// Removal (FileOperationRemoveIo_p.h), replacing renames
// (FileOperationReplaceIo_p.h) and file copies (FileOperationCopyIo_p.h)
// are built on these.
namespace platform::fileops {

// A path turned into (folder descriptor, name) for the *at calls. A path
// the kernel takes whole stays whole, relative to AT_FDCWD; a longer one
// gets its parent folder opened by walking it piece by piece (posix), and
// its last component as the name.
class AtPath {
public:
    explicit AtPath(const QByteArray& path);
    AtPath(const AtPath&) = delete;
    AtPath& operator=(const AtPath&) = delete;
    // 0, or why the parent folder could not be opened.
    int error() const { return m_error; }
    int dir() const { return m_dir; }
    const char* name() const { return m_name.constData(); }

private:
    posix::Fd m_holder;
    int m_dir = AT_FDCWD;
    QByteArray m_name;
    int m_error = 0;
};

// lstat / stat of a path of any length.
int lstatPath(const QByteArray& path, struct stat& st);
int statPath(const QByteArray& path, struct stat& st);
// Opens a folder (never through a link as its last component when
// `noFollow`), also beyond PATH_MAX. An invalid Fd and errno on failure.
posix::Fd openFolder(const QByteArray& path, bool noFollow = false);

// Makes a folder with `mode`; sets the mode (without set-id bits) and the
// times of a copied folder. `keepOwner` (a move) gives the folder the
// source's owner and group and keeps its set-id bits where that works.
int makeFolderAt(int dir, const char* name, mode_t mode);
void setFolderMetadataAt(int dir, const char* name, const struct stat& source, bool keepOwner = false);

// What a copy keeps of an object besides its data, on open descriptors:
// the extended attributes (user.*, the ACLs system.posix_acl_*, and what
// else the target takes; security.capability only with `keepOwner`), best
// effort - a target that has none or refuses one still gets the rest.
void copyExtendedAttributes(int in, int out, bool keepOwner);
// The owner and group of `source` (a move across volumes), best effort;
// true when they are in place, so set-id bits may be kept.
bool copyOwner(int out, const struct stat& source);
// The mode a copy gets: without set-id bits unless `keepSetId`.
mode_t copiedModeOf(const struct stat& source, bool keepSetId);

// Renames without replacing (EEXIST when `to` exists).
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// A hidden name for something the engine is still writing (a file or a
// folder being built), that does not exist in `dir` at the time of the
// call: ".vantrel-<machine>-<pid>-<random>.part". The machine in it keeps
// other machines' parts on a shared folder out of this machine's clean-up;
// the pid only tells a person who wrote it. Whether its writer still works
// on it is told by a lock, not by the name (see holdPart). An invalid `dir`
// still gets a name: the call made with it reports the error.
QByteArray temporaryName(int dir);
QByteArray temporaryName(const QByteArray& dir);
// A hidden name for an object being replaced, set aside until its
// replacement is in place: ".vantrel-<machine>-<pid>-<random>.old". It
// holds the user's data, so nothing ever removes it as stale.
QByteArray asideName(int dir);
// A part's writer holds an open file description lock (F_OFD_SETLK) on
// it for as long as it writes it: a read lock on a folder, a write lock on
// a file open for writing. The kernel lets it go when the descriptor is
// closed, also when the process dies, and another pid namespace sees it
// as any other process does.
int holdPart(int fd, bool forWriting);
// Makes the folder `name` in `dir` already held: it is made and locked
// under a name no clean-up takes (".vantrel-...init") and only then renamed
// to `name`, so a ".part" is never seen unheld while its writer lives. The
// lock lives in `held`.
int makeHeldFolder(int dir, const QByteArray& name, mode_t mode, posix::Fd& held);
// Opens a new file for writing under a fresh temporary name (in `name`),
// held in the same way.
int openHeldFile(int dir, mode_t mode, QByteArray& name, posix::Fd& file);
// True for a ".part" name of this machine that nobody holds: its writer
// ended (however it ended, in whatever pid namespace it ran). Names of
// other machines (a shared network folder), of older versions, parts that
// cannot be opened to look (a link, a folder locked against its owner) and
// parts that are held are never stale.
bool isStalePart(int dir, const char* name);

// Whether two stats are of the same object (device and inode).
inline bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The Keep Both name for `name` in `dir`: "name (2).ext", "name (3).ext",
// ... the first that does not exist there (the extension is kept for
// files, not for folders or dot names), shortened to fit NAME_MAX
// (platform/base/UniqueName). 0 and the name in `chosen`, or the errno
// that ended the search.
int keepBothName(int dir, const QByteArray& name, bool isFolder, QByteArray& chosen);

// True when `inner` is `outer` or lies below it (the check that refuses
// copying a folder into itself). Decided by identity, not by the text of
// the paths: `inner` (or its longest existing ancestor, for a destination
// still to be made) and each of its ancestors are compared with `outer` by
// device and inode, so a bind mount or a link that shows the folder under
// another path is seen through.
bool isSameOrInside(const QByteArray& inner, const QByteArray& outer);
// The device and inode of `path`'s longest existing ancestor (itself when
// it exists), links followed: where something made at `path` would land.
int existingAncestorStat(const QByteArray& path, struct stat& st);

// The user's text for an errno.
QString errorText(int error);

}  // namespace platform::fileops
