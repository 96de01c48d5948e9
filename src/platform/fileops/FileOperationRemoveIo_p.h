#pragma once

#include "platform/fileops/FileOperationEngineIo_p.h"

#include <QByteArray>

#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Removal of objects and whole trees for the file-operation engine, on raw
// byte names, safe on any thread. A removal goes on past what it cannot
// remove, as rm -r does: the siblings of a locked folder still go, and each
// object that stays is named with its own error. Links are removed, never
// followed. Trees of any depth and path length are removed within the
// descriptor limit.
namespace platform::fileops {

// An object whose own removal failed. A folder that stays only because
// something inside it stayed is not listed: the thing inside is.
struct RemoveFailure {
    QByteArray path;
    int error = 0;
};

enum class RemoveMode {
    // The user's objects, as they are: a folder without write permission
    // keeps its contents (and so itself).
    AsFound,
    // The engine's own output (a partial copy, a stale build): folders get
    // their owner's permissions back before their contents are removed, so
    // a read-only folder just copied does not stay.
    OwnOutput,
};

// Removes an object and, for a folder, everything below it. 0 when all of
// it is gone, else the first failure's errno; every object that stays is
// appended to `failures` when given. `shownPath` names the object in the
// failures (the paths below it are made from it).
int removeTree(const QByteArray& path, std::vector<RemoveFailure>* failures = nullptr,
               RemoveMode mode = RemoveMode::AsFound);
int removeTreeAt(int dir, const char* name, const QByteArray& shownPath,
                 std::vector<RemoveFailure>* failures = nullptr, RemoveMode mode = RemoveMode::AsFound);
// Removes an empty folder.
int removeEmptyFolder(const QByteArray& path);

// Removes the builds that copies of this machine left in `dir` when their
// writer ended before them (isStalePart: nobody holds them) and that
// belong to this user.
// Best effort: what cannot be removed stays for a later attempt.
void removeStaleParts(int dir);

}  // namespace platform::fileops
