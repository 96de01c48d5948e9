#pragma once

#include <QString>

#include <cstdint>

namespace shell {

// Tests on the shape of a path. The rules are the Windows shell's, translated
// to POSIX paths (docs/platform.md, "Paths"): "C:\" becomes "/", "C:\data\sub"
// becomes "/data/sub", a drive is a mounted volume and a drive root is the
// volume's mount point. Comparisons that decide which object is meant are
// exact, because Linux names are case-sensitive (a.txt and A.txt are two
// files); only extension tests ignore case. Safe on any thread.

// A volume root: "/" or the mount point of a mounted volume, with or without
// one trailing '/' ("C:", "C:\" and "\\srv\share" on Windows). False for the
// empty text, a relative path and any folder below a mount point.
bool IsDriveRoot(const QString& path);
// An absolute local path ("C:\x" on Windows): it starts with '/'.
bool IsDrivePath(const QString& path);
// Always false: POSIX paths have no \\server\share form; network volumes are
// ordinary mount points (see IsNetworkPath).
bool IsUNCPath(const QString& path);
// IsDrivePath or IsUNCPath: the path starts with '/'.
bool IsAbsolutePath(const QString& path);
// Always false: there is no "\\server" path naming a machine.
bool IsServerPath(const QString& path);
// The path lies on a network file system (nfs, cifs, sshfs, ...), found by
// the file-system type of the volume holding it. No disk access.
bool IsNetworkPath(const QString& path);
// The path's extension (after one trailing '/' is dropped) equals `ext`,
// ignoring case; `ext` gets a leading dot when it lacks one. A leading dot of
// a name does not start an extension (".bashrc" has none), and an empty
// `ext` asks for a name without extension.
bool HasExtension(const QString& path, const QString& ext);
// The same path after one trailing '/' is dropped from each ("/" stays "/").
// Exact: unlike Windows, case makes a different path.
bool SamePath(const QString& a, const QString& b);
// `a` begins with `b`, ignoring the case of ASCII letters. A text test for
// captions and prefixes, not for deciding which file is meant.
bool StartsWithText(const QString& a, const QString& b);
// `path` lies below `folder`: not empty, `path` + '/' begins with `folder`
// + '/' (exact), and it is not the same path. The folder's separator is
// added when missing, so "/database" is not inside "/data".
bool IsInsideFolder(const QString& folder, const QString& path);
// "." or "..".
bool IsDotEntry(const QString& name);
// The path without trailing '/' ("/" stays itself).
QString WithoutTrailingSlash(QString path);
// The folder that holds a path ("/" for a top-level name); a trailing '/'
// of the path is ignored.
QString ParentFolderOf(const QString& path);

// Windows file attribute bits, kept for the rules that test them.
constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The attributes are valid and hold the reparse-point bit: on Linux, a
// symbolic link (see FileAttributesOf).
bool IsReparsePoint(std::uint32_t attributes);

}  // namespace shell
