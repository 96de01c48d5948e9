#pragma once

#include <QtGlobal>

#include <functional>
#include <sys/stat.h>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The bytes of one regular file from one open descriptor to another, by
// the fastest route the file systems offer; safe on any thread.
namespace platform::fileops {

// Calls `progress(bytes)` after each block; a false answer stops the copy
// with ECANCELED. The holes of a sparse file count as done when skipped.
using BlockProgress = std::function<bool(qint64 bytes)>;

// Copies the data of `in` (whose fstat is `st`) into the empty file `out`:
// a reflink where the file system shares blocks (large files), else
// copy_file_range in blocks, else read/write. A file with holes has only
// its data extents copied (SEEK_DATA/SEEK_HOLE, as cp does) and its size
// set at the end, so the holes stay holes. 0 or an errno.
int copyFileData(int in, int out, const struct stat& st, qint64 blockSize, const BlockProgress& progress);

}  // namespace platform::fileops
