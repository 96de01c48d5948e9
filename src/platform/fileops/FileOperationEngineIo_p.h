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
// times of a copied folder.
int makeFolderAt(int dir, const char* name, mode_t mode);
void setFolderMetadataAt(int dir, const char* name, const struct stat& source);

// Renames without replacing (EEXIST when `to` exists).
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// A hidden name for something the engine is still writing (a file or a
// folder being built), that does not exist in `dir` at the time of the
// call: ".vantrel-<machine>-<pid>-<random>.part". The machine and process
// in it let a later operation tell that its writer is gone (see
// isStalePart). An invalid `dir` still gets a name: the call made with it
// reports the error.
QByteArray temporaryName(int dir);
QByteArray temporaryName(const QByteArray& dir);
// A hidden name for an object being replaced, set aside until its
// replacement is in place: ".vantrel-<machine>-<pid>-<random>.old". It
// holds the user's data, so nothing ever removes it as stale.
QByteArray asideName(int dir);
// True for a ".part" name of this machine whose process no longer runs.
// Names of other machines (a shared network folder), of live or unknown
// processes, and of older versions are never stale.
bool isStalePart(const char* name);

// The Keep Both name for `name` in `dir`: "name (2).ext", "name (3).ext",
// ... the first that does not exist there (the extension is kept for
// files, not for folders or dot names), shortened to fit NAME_MAX
// (platform/base/UniqueName). 0 and the name in `chosen`, or the errno
// that ended the search.
int keepBothName(int dir, const QByteArray& name, bool isFolder, QByteArray& chosen);

// True when `inner` is `outer` or lies below it, after resolving links in
// both (the check that refuses copying a folder into itself).
bool isSameOrInside(const QByteArray& inner, const QByteArray& outer);

// The user's text for an errno.
QString errorText(int error);

}  // namespace platform::fileops
