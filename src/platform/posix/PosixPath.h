#pragma once

#include <QByteArray>
#include <QSet>

#include <sys/stat.h>

// File-system calls on raw byte paths that also work beyond PATH_MAX: a
// path too long for the kernel is opened by walking its components with
// openat, and the final call is made relative to the parent's descriptor.
// Results are errno values (0 for success).
namespace platform::posix {

// "dir/name", without doubling the slash after "/".
QByteArray joinPath(const QByteArray& dir, const QByteArray& name);
// Last component of a path ("/" for "/").
QByteArray lastComponent(const QByteArray& path);
// Everything before the last component ("/" for "/a").
QByteArray parentPath(const QByteArray& path);
// Whether `path` is `root` itself or lies below it, by whole components:
// "/a/bc" is not below "/a/b". Both without a trailing slash; an empty
// root holds nothing.
bool isSameOrBelow(const QByteArray& path, const QByteArray& root);
// The user's folder for state kept between runs: $XDG_STATE_HOME, or
// $HOME/.local/state when it is unset or relative (the base-directory rule
// for every XDG variable); no trailing slash.
QByteArray xdgStateHome();

// Owned descriptor, closed on destruction.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return m_fd; }
    int release() { int fd = m_fd; m_fd = -1; return fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Opens a directory for reading (O_DIRECTORY, close-on-exec); -1 and errno
// set on failure.
Fd openDirectory(const QByteArray& path);

// stat of dir/name (follow = false: the link itself).
int statAt(const QByteArray& dir, const QByteArray& name, struct stat& st, bool follow);
// stat of a whole path.
int statPath(const QByteArray& path, struct stat& st, bool follow);
// Whether the calling user may access dir/name in `mode` (R_OK, W_OK, X_OK).
bool accessAt(const QByteArray& dir, const QByteArray& name, int mode);
bool accessPath(const QByteArray& path, int mode);
// Whether the file operations can copy dir/name as they copy it: a
// symbolic link as the link itself (whatever it points at: nothing, or
// itself), a file the calling user can read, a folder the user can read and
// search; never a pipe, socket or device, which they refuse. 0; the errno
// of lstat; EACCES; or kNotCopyableSpecial for such a special file.
inline constexpr int kNotCopyableSpecial = -1;
int copyableAt(const QByteArray& dir, const QByteArray& name);
// Renames dir/from to dir/to without ever replacing an existing `to`
// (EEXIST). Where the file system refuses RENAME_NOREPLACE, a file is
// linked to its new name and unlinked from the old one; only folders there
// fall back to a check before the rename.
int renameNoReplace(const QByteArray& dir, const QByteArray& from, const QByteArray& to);
int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
// The names listed in the folder's ".hidden" file (one per line); read from
// a regular file only, at most 1 MiB.
QSet<QByteArray> readHiddenNames(int dirFd);
// The names of the text of a ".hidden" file (a line's CR before its LF is
// not part of the name; empty lines name nothing).
QSet<QByteArray> parseHiddenNames(const QByteArray& text);
// The ext2-style inode flags (FS_IOC_GETFLAGS) of dir/name; only regular
// files and directories are opened (never FIFOs, sockets or devices), and
// never through a link. 0 when unknown.
unsigned inodeFlagsAt(const QByteArray& dir, const QByteArray& name);

}  // namespace platform::posix
