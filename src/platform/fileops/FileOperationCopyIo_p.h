#pragma once

#include "platform/fileops/FileOperationDataCopyIo_p.h"
#include "platform/fileops/FileOperationReplaceIo_p.h"

#include <QByteArray>

#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Copies of single objects for the file-operation engine, on raw byte
// names, relative to folder descriptors; safe on any thread (the engine
// copies several files of a folder at once). Each answers 0 or an errno
// and leaves nothing behind when it fails.
namespace platform::fileops {

// Copies the regular file srcDir/srcName (never followed through a link,
// never a FIFO or device) into the folder `destDir` as `name`. The data is
// written to an unnamed file (O_TMPFILE) or, where the file system has
// none, to a hidden temporary name, and linked or renamed to `name` only
// when complete. With `replace` an existing `name` is replaced atomically
// (what of a replaced folder stays goes to `leftovers`); without it an
// existing `name` gives EEXIST and nothing changes. The data goes through
// copyFileData (holes stay holes). Mode (without set-id bits), times and
// extended attributes are copied; `keepOwner` (a move across volumes)
// keeps the owner and group too, and with them the set-id bits.
int copyRegularFile(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace,
                    qint64 blockSize, const BlockProgress& progress, std::vector<RemoveFailure>* leftovers = nullptr,
                    bool keepOwner = false);
// Copies into a folder that is itself still under a hidden name: straight
// to `name` (never replacing), removed again on failure.
int copyRegularFileDirect(int srcDir, const char* srcName, int destDir, const char* name, qint64 blockSize,
                          const BlockProgress& progress, bool keepOwner = false);
// Copies a symbolic link as a link: its target text unchanged, its own
// times (`source`, its lstat) kept, and with `keepOwner` its owner.
int copySymlink(int srcDir, const char* srcName, const struct stat& source, int destDir, const QByteArray& name,
                bool replace, std::vector<RemoveFailure>* leftovers = nullptr, bool keepOwner = false);
// Makes `name` in `destDir` one more hard link to `firstCopy` (a path the
// same operation copied a file to), as cp -a keeps the links inside a tree.
int linkToCopy(const QByteArray& firstCopy, int destDir, const QByteArray& name, bool replace,
               std::vector<RemoveFailure>* leftovers = nullptr);

}  // namespace platform::fileops
