#pragma once

#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>

#include <sys/stat.h>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The one step that settles a name clash for copy, move and rename: the
// conflict question (or renameOnCollision's Keep Both without asking) and
// the free "name (2).ext" for Keep Both. On the operation's thread.
namespace platform::fileops {

// Same: the object already there is the source itself (device and inode),
// seen under another path (a bind mount, a link in the destination's
// path) or a hard link of it: nothing may be replaced or merged then, as
// that would remove the source with its "copy".
// Rename: the user named the new object (ClashSettler::renamed()).
enum class Clash { None, Replace, Merge, Skip, KeepBoth, Cancel, Failed, Same, Rename };

class ClashSettler {
public:
    explicit ClashSettler(RunState& run) : m_run(run) {}

    // What to do with `node` where `existing` already is (at `target`):
    // Replace (Merge when both are folders), Skip (recorded, the operation
    // marked aborted), KeepBoth, Rename (the name in renamed()) or Cancel.
    Clash resolve(const Node& node, const QByteArray& target, const struct stat& existing);

    // What to do about an object already named `name` in `dest` (None when
    // there is none; Same when it is the source itself, asked nothing). A
    // kept-both or renamed object gets its new name, in `name` and `target`
    // (a chosen name that is taken is asked about again); a skipped node is
    // counted as done. Failed when no free name
    // could be had (asked and recorded).
    Clash settle(const Node& node, FolderRef& dest, QByteArray& name, QByteArray& target);

    // The Keep Both name for `name` in `dir` (whose path is `dirPath`),
    // asking on failure: Ok with the name in `chosen`, else the answer.
    Status freeName(int dir, const QByteArray& dirPath, const QByteArray& name, bool isFolder, QByteArray& chosen);

    // The name of the last Rename answer.
    const QByteArray& renamed() const { return m_renamed; }

private:
    RunState& m_run;
    QByteArray m_renamed;
};

}  // namespace platform::fileops
