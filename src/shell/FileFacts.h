#pragma once

#include "platform/namespace/ShellFolder.h"
#include "shell/PathShape.h"

#include <QString>

#include <cstdint>

namespace shell {

// Facts about files and volumes. None of them opens a file, so a FIFO or a
// device is never read and never blocks; paths beyond PATH_MAX work. Safe
// on any thread.

// The size of found data (platform::FindData keeps it as one 64-bit number).
qint64 FindDataSize(const platform::FindData& findData);
// Windows attribute bits of found data: directory, read-only (no write
// permission), hidden (dot name), reparse point (symbolic link), or normal.
std::uint32_t FileAttributesOf(const platform::FindData& findData);
// Size in bytes of what a path names, following a symbolic link to its
// target; 0 for folders and for a link whose target is gone; -1 when nothing
// of that name exists.
qint64 FileSizeOf(const QString& path);
// A volume root counts when its volume is ready (DriveReady); any other path
// when an entry of that name exists (a symbolic link counts even when its
// target is gone, as a find-first would find it).
bool PathExists(const QString& path);
// Whether `path` names a folder; a symbolic link to a folder is one, and a
// trailing '/' does not matter. On a slow volume the server is never asked
// (it may not answer, and this is called on the window's thread):
// `listedAsFolder`, what a listing on a worker found the object to be,
// is the answer. Callers with no listing of the object pass true: the
// folder is taken at its word until its own listing tells otherwise.
bool isDirectory(const QString& path, bool listedAsFolder);
// The volume holding the path answers (statvfs of its mount point succeeds).
bool DriveReady(const QString& path);
// Makes the folder and every missing parent. An empty path raises
// EShellBrowserError with an empty message. "/" and existing folders succeed
// at once; an existing file in the way makes it fail.
bool ForceFolders(const QString& path);
// Always false: no 32-bit emulation layer redirects paths on Linux.
bool RunningUnderWow64();
// The system's installation folder, "/usr", standing for the Windows folder.
QString WindowsDirectory();
// The temporary folder (QDir::tempPath, so $TMPDIR counts) with a trailing
// '/', as the Windows call gives it.
QString TempDirectory();

}  // namespace shell
