#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Reading the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash) and,
// on each volume, $topdir/.Trash/$uid (only when .Trash is a real sticky
// folder) and $topdir/.Trash-$uid. Each trash folder holds "files" (the
// trashed objects) and "info" (one NAME.trashinfo per object).
namespace platform {

struct TrashFolderLocation {
    QByteArray trashDir;  // holds files/ and info/
    QByteArray topDir;    // what relative original paths are relative to
};

struct TrashEntryInfo {
    QString originalPath;     // absolute; empty when the info file is missing or bad
    QDateTime deletionDate;   // local time as written; invalid when missing
};

// The trash folders that exist, home trash first.
QList<TrashFolderLocation> trashLocations();
// The trash folder of an entry path (".../files/NAME"); empty when the path
// does not have that shape.
QByteArray trashDirOfEntry(const QByteArray& entryPath);
// What the info file says about an entry.
TrashEntryInfo readTrashInfo(const QByteArray& entryPath);
// Parses the text of a .trashinfo file (percent-encoded Path, DeletionDate).
TrashEntryInfo parseTrashInfo(const QByteArray& text, const QByteArray& topDir);

}  // namespace platform
