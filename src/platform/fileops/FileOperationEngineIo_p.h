#pragma once

#include "platform/posix/PosixPath.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

// Low-level pieces of the file-operation engine, on raw byte names. Every
// function answers 0 or an errno. Most work relative to folder descriptors:
// a folder's descriptor is opened once for all its entries (no path walk
// per call), and paths longer than PATH_MAX work because the kernel never
// sees more than one name at a time.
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
posix::Fd openFolderAt(int dir, const char* name);

// Calls `progress(bytes)` after each block; a false answer stops the copy
// with ECANCELED.
using BlockProgress = std::function<bool(qint64 bytes)>;

// Copies the regular file srcDir/srcName (never followed through a link,
// never a FIFO or device) into the folder `destDir` as `name`. The data is
// written to an unnamed file (O_TMPFILE) or, where the file system has
// none, to a hidden temporary name, and linked or renamed to `name` only
// when complete. With `replace` an existing `name` is replaced atomically;
// without it an existing `name` gives EEXIST and nothing changes. Mode
// (without set-id bits) and times are copied. On any failure nothing is
// left behind.
int copyRegularFile(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace,
                    qint64 blockSize, const BlockProgress& progress);
// Copies into a folder that is itself still under a hidden name: straight
// to `name` (never replacing), removed again on failure.
int copyRegularFileDirect(int srcDir, const char* srcName, int destDir, const char* name, qint64 blockSize,
                          const BlockProgress& progress);
// Copies a symbolic link as a link (its target text unchanged).
int copySymlink(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace);

// Makes a folder with `mode`; sets the mode (without set-id bits) and the
// times of a copied folder.
int makeFolderAt(int dir, const char* name, mode_t mode);
void setFolderMetadataAt(int dir, const char* name, const struct stat& source);

// Removes an object and, for a folder, everything below it. Links are
// removed, never followed. Stops at the first failure; `failedPath` gets
// the path that could not be removed.
int removeTree(const QByteArray& path, QByteArray* failedPath = nullptr);
int removeTreeAt(int dir, const char* name, const QByteArray& shownPath, QByteArray* failedPath = nullptr);
// Removes an empty folder.
int removeEmptyFolder(const QByteArray& path);

// Renames without replacing (EEXIST when `to` exists).
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Puts `from` in place of an existing `to` of any type: a direct rename
// when both are non-folders, otherwise `to` is first renamed aside and
// removed once `from` is in place (it comes back if that fails).
int renameReplacing(int fromDir, const char* from, int toDir, const char* to);
int renameReplacing(const QByteArray& from, const QByteArray& to);

// A hidden name that does not exist in `dir` at the time of the call.
QByteArray temporaryName(int dir);
QByteArray temporaryName(const QByteArray& dir);
// "name (2).ext", "name (3).ext", ... the first that does not exist in
// `dir`. The extension is kept for files (not for folders or dot names).
QByteArray keepBothName(int dir, const QByteArray& name, bool isFolder);

// True when `inner` is `outer` or lies below it, after resolving links in
// both (the check that refuses copying a folder into itself).
bool isSameOrInside(const QByteArray& inner, const QByteArray& outer);

// The user's text for an errno.
QString errorText(int error);

}  // namespace platform::fileops
