#pragma once

#include "platform/posix/MountTable.h"

#include <QList>
#include <QString>

#include <cstdint>

// The drive and media reports that a change of the mount table makes.
// Pure: the watcher thread calls it with the tables it read, tests with
// tables of their own. Any thread; no failures.
namespace platform {

// The drive and media reports between two mount tables, in order: removed
// volumes (DRIVEREMOVED, and MEDIAREMOVED for removable media under /media
// or /run/media), then added ones (DRIVEADD, MEDIAINSERTED).
struct VolumeChange {
    std::uint32_t event;
    QString mountPoint;
};
QList<VolumeChange> volumeChanges(const MountTable& before, const MountTable& after);

}  // namespace platform
