#pragma once

#include "platform/fileops/FileOperationRemoveIo_p.h"

#include <QByteArray>

#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Renames that replace an existing object, for the engine's Replace answer.
// Safe on any thread; 0 or an errno.
namespace platform::fileops {

// Puts `from` in place of an existing `to` of any type: a direct rename
// when both are non-folders, otherwise `to` is first renamed aside (under
// asideName) and removed once `from` is in place; it comes back if that
// fails. 0 once `from` is in place: what of the old object could not be
// removed is appended to `leftovers` (named under its aside name, where it
// stays for the user), and is no failure of the rename itself.
int renameReplacing(int fromDir, const char* from, int toDir, const char* to,
                    std::vector<RemoveFailure>* leftovers = nullptr);
int renameReplacing(const QByteArray& from, const QByteArray& to, std::vector<RemoveFailure>* leftovers = nullptr);

}  // namespace platform::fileops
