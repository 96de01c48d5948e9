#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

// Low-level pieces of the file-operation engine, on raw byte paths. Every
// function answers 0 or an errno.
namespace platform::fileops {

// Calls `progress(bytes)` after each block; a false answer stops the copy
// with ECANCELED.
using BlockProgress = std::function<bool(qint64 bytes)>;

// Copies the regular file `source` (never followed through a link, never a
// FIFO or device) into the folder `destDir` as `name`. The data is written
// to an unnamed file (O_TMPFILE) or, where the file system has none, to a
// hidden temporary name, and linked or renamed to `name` only when complete.
// With `replace` an existing `name` is replaced atomically; without it an
// existing `name` gives EEXIST and nothing changes. Mode (without set-id
// bits) and times are copied. On any failure nothing is left behind.
int copyRegularFile(const QByteArray& source, const struct stat& sourceStat, const QByteArray& destDir,
                    const QByteArray& name, bool replace, qint64 blockSize, const BlockProgress& progress);
// Copies into a folder that is itself still under a hidden name: straight
// to `name` (never replacing), removed again on failure.
int copyRegularFileDirect(const QByteArray& source, const QByteArray& destDir, const QByteArray& name,
                          qint64 blockSize, const BlockProgress& progress);
// Copies a symbolic link as a link (its target text unchanged).
int copySymlink(const QByteArray& source, const QByteArray& destDir, const QByteArray& name, bool replace);

// Removes an object and, for a folder, everything below it. Links are
// removed, never followed. Stops at the first failure; `failedPath` gets
// the path that could not be removed.
int removeTree(const QByteArray& path, QByteArray* failedPath = nullptr);

// Renames without replacing (EEXIST when `to` exists).
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Puts `from` in place of an existing `to` of any type: a direct rename
// when both are non-folders, otherwise `to` is first renamed aside and
// removed once `from` is in place (it comes back if that fails).
int renameReplacing(const QByteArray& from, const QByteArray& to);

// A hidden name that does not exist in `dir` at the time of the call.
QByteArray temporaryName(const QByteArray& dir);
// "name (2).ext", "name (3).ext", ... the first that does not exist in
// `dir`. The extension is kept for files (not for folders or dot names).
QByteArray keepBothName(const QByteArray& dir, const QByteArray& name, bool isFolder);

// True when `inner` is `outer` or lies below it, after resolving links in
// both (the check that refuses copying a folder into itself).
bool isSameOrInside(const QByteArray& inner, const QByteArray& outer);

// The user's text for an errno.
QString errorText(int error);

}  // namespace platform::fileops
