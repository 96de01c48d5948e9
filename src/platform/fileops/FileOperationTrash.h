#pragma once

#include <QByteArray>
#include <QString>

// The freedesktop trash as the file-operation engine uses it (a delete with
// toTrash) and the trash folder's restore verb. Safe on any thread.
namespace platform {

// Puts one object in the trash of its volume (the home trash when it is on
// the home trash's volume, else $topdir/.Trash/$uid or $topdir/.Trash-$uid).
// Returns 0 or an errno; `entryPath` receives the trash entry's path.
int moveToTrash(const QByteArray& path, QByteArray* entryPath = nullptr, QString* message = nullptr);
// Moves a trash entry (".../files/NAME") back to its original path, never
// over an existing object (EEXIST), and removes its info file.
int restoreFromTrash(const QByteArray& entryPath);

}  // namespace platform
