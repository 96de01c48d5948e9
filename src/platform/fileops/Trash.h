#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The freedesktop trash, read and written in one place (docs/platform.md
// "Trash"): the home trash ($XDG_DATA_HOME/Trash) and, on each volume,
// $topdir/.Trash/$uid (only when .Trash is a real sticky folder) and
// $topdir/.Trash-$uid. Each trash folder holds "files" (the trashed
// objects) and "info" (one NAME.trashinfo per object).
//
// Threads: any thread; every call is blocking file-system work, so calls
// that may reach another volume run off the UI thread. Failures: the
// functions that act answer 0 or an errno, and a failed move leaves the
// object where it was; the readers answer empty values.
//
// The pieces: TrashLocations.cpp (which trash folders there are and which
// one an object goes to), TrashInfoFile.cpp (the .trashinfo format),
// TrashMoves.cpp (into the trash and back out).
namespace platform {

struct TrashFolderLocation {
    QByteArray trashDir;  // holds files/ and info/
    QByteArray topDir;    // what relative original paths are relative to
};

struct TrashEntryInfo {
    QString originalPath;     // absolute; empty when the info file is missing or bad
    QDateTime deletionDate;   // local time as written; invalid when missing
};

// ---- reading --------------------------------------------------------------

// The trash folders that exist, home trash first. Slow volumes (what
// MountTable::slowVolumeOf calls slow) are not looked at: their trash
// folders are not listed here but read on their own threads
// (SlowVolumeTrash.h), so that this list never waits on a server.
QList<TrashFolderLocation> trashLocations();

// A slow volume whose trash folders the Trash shows, and where they may be.
struct SlowTrashVolume {
    QString volume;                // as MountTable::slowVolumeOf names it
    QList<QByteArray> topDirs;     // each may hold .Trash/$uid and .Trash-$uid
    TrashFolderLocation homeTrash; // set when the home trash lies on this volume
};
// The slow volumes, from the mount table and VANTREL_SLOW_VOLUMES alone:
// no file-system access, so it may be asked on the user-interface thread.
QList<SlowTrashVolume> slowTrashVolumes();
// Where trash folders of `volume` may be, from the paths alone. A
// candidate counts only when its trashDir and trashDir/files are real
// folders and, when `stickyParent` is set, that is a real sticky folder
// (the rules of trashLocations).
struct TrashFolderCandidate {
    TrashFolderLocation location;
    QByteArray stickyParent;
};
QList<TrashFolderCandidate> trashFolderCandidates(const SlowTrashVolume& volume);
// The trash folder of an entry path (".../files/NAME"); empty when the path
// does not have that shape.
QByteArray trashDirOfEntry(const QByteArray& entryPath);
// The info file of an entry (".../info/NAME.trashinfo"); empty when the path
// is no entry path.
QByteArray trashInfoPathOf(const QByteArray& entryPath);
// What the info file says about an entry.
TrashEntryInfo readTrashInfo(const QByteArray& entryPath);
// Parses the text of a .trashinfo file (percent-encoded Path, DeletionDate).
// A Path with a "." or ".." part is refused (no original path).
TrashEntryInfo parseTrashInfo(const QByteArray& text, const QByteArray& topDir);

// ---- writing --------------------------------------------------------------

// Puts one object in the trash of its volume: the home trash when the
// object is on the home trash's volume (the trash is made when first
// needed), else $topdir/.Trash/$uid or $topdir/.Trash-$uid. Never a copy:
// the object is renamed into the trash. Paths of any length. Returns 0 or an
// errno; `entryPath` receives the trash entry's path, `message` a sentence
// when the volume has no usable trash.
int moveToTrash(const QByteArray& path, QByteArray* entryPath = nullptr, QString* message = nullptr);
// Moves a trash entry (".../files/NAME") back to its original path, never
// over an existing object (EEXIST), making missing parent folders, and
// removes its info file. Original paths of any length.
int restoreFromTrash(const QByteArray& entryPath);
// Removes the info file of an entry that is no longer there (after the
// entry itself was deleted for good). 0, or an errno: EEXIST while the
// entry is still there, ENOENT when there was no info file.
int forgetTrashEntry(const QByteArray& entryPath);

}  // namespace platform
