#pragma once

#include "platform/namespace/ItemPayload.h"

#include <QByteArray>

#include <atomic>
#include <functional>

// The walk behind a search folder: the folder `spec.scope` and everything
// below it, every name matched against the words typed and, unless names
// only, the contents of the documents a reader exists for. Runs on the
// thread that calls it (a worker: it stats and reads) until the end or
// until `cancelled`, which it checks before every entry and inside every
// document it reads.
//
// Links to folders are not entered and every folder is entered once (by
// device and inode), so a link loop or a bind mount that holds itself ends.
// Hidden entries (dot names) are left out, as the views leave them out.
// Other slow volumes mounted below a local scope are not entered: a
// stalled server must not hold up a search of local folders.
namespace platform {

struct SearchEvents {
    // A match, with its facts from the walk's own stat.
    std::function<void(FoundFile& found)> found;
    // A folder or document that could not be read, and why.
    std::function<void(const QByteArray& path, int error)> unreadable;
    // Called every so many entries, so that a caller can hand on what it
    // holds when nothing is found for a while.
    std::function<void()> walked;
};

void walkSearch(const SearchSpec& spec, const std::atomic<bool>& cancelled, const SearchEvents& events);

}  // namespace platform
