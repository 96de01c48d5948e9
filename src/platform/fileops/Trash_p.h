#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sys/stat.h>

// Internal to the trash (Trash.h): the pieces that reading and writing
// share. Not part of the API. Same thread and failure rules as Trash.h.
namespace platform::trash {

// $XDG_DATA_HOME/Trash, whether it exists or not.
QByteArray homeTrashDir();

// The trash folder an object goes to.
struct Target {
    QByteArray trashDir;  // holds files/ and info/
    QByteArray topDir;    // empty for the home trash: its paths are stored absolute
};

// Picks the trash folder for the object at `path` (facts `st`, read without
// following a link) and makes it when it is missing. 0 or an errno;
// `message` gets a sentence when the object's volume has no usable trash.
int targetFor(const QByteArray& path, const struct stat& st, Target& target, QString* message);

// What relative original paths in a trash folder are relative to.
QByteArray topDirOfTrash(const QByteArray& trashDir);

// The text of a .trashinfo file; `storedPath` is written percent-encoded.
QByteArray composeInfo(const QByteArray& storedPath, const QDateTime& deletionDate);

}  // namespace platform::trash
