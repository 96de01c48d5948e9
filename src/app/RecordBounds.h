#pragma once

// What keeps a record panel inside its record folder on the file system: a
// folder reached by name below the record folder may still be a symbolic
// link (or lie below one) to somewhere else, even to the workspace root.
// Where it really lies is decided by identity, not by its text: the
// folder's real path is resolved and the record folder's (device, inode) is
// looked for on that path's chain of ancestors, so ".." tricks, links to
// links and a record reached through a link of its own all come out right.
//
// These functions touch the file system; on a slow volume they belong on
// that volume's threads (platform::VolumeWorkers), never on the window's.

#include "shell/IdList.h"

#include <QString>

#include <sys/types.h>

namespace app {

struct FolderReach {
    bool inside = false;
    // The folder's real path (every link resolved), or empty when it could
    // not be resolved.
    QString target;
    // errno when the folder or the record folder could not be looked at.
    int error = 0;
};

// Where `folder` really lies with regard to `record`. Anything that cannot
// be resolved counts as outside.
FolderReach folderReach(const QString& folder, const QString& record);

// The slow volume that asking folderReach about `folder` could wait on, or
// empty when it touches local volumes only: the folder's own volume, else
// that of the place its link names (read without following it).
QString slowVolumeOfReach(const QString& folder);

// Whether one of the last `depth` items of the absolute list `folder` is a
// symbolic link, as the listing that made the items recorded it. No
// file-system access: what a slow volume's listing said stands.
bool passesThroughLink(shell::PCItemIDList folder, int depth);

// A folder's identity on the file system.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
};
FolderIdentity identityOf(const QString& folder);

// The folder in `parent` (not following links) that has `identity`, or
// empty: where a folder went when it was renamed within its parent.
QString findByIdentity(const QString& parent, const FolderIdentity& identity);

}  // namespace app
