#pragma once

#include "platform/fileops/FileOperationTypes.h"

#include <QByteArray>

#include <sys/stat.h>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// What a finished step leaves for undo: the identity of the object it
// made or moved, and the test whether an object is still that. "Unchanged"
// (docs/platform.md "Undo"): the same device and inode and, for a file or
// link, the same size and modification time; for a folder, the same digest
// of everything below it. Any thread.
namespace platform::fileops {

// The digest of what `path` (a folder) holds, all the way down: names,
// types, identities, sizes and modification times of every entry below it.
QByteArray folderDigest(const QByteArray& path);

// Sets the identity of `step` from `st`, the object at step.to now; a
// folder's contents are read.
void setIdentity(FileOperationStep& step, const struct stat& st);
// The same, reading the object at step.to; false when it is gone.
bool readIdentity(FileOperationStep& step);

// Whether `now` (the object at `path`) is what `step` recorded.
bool unchangedSince(const FileOperationStep& step, const struct stat& now, const QByteArray& path);

}  // namespace platform::fileops
