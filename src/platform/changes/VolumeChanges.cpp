/*
 * Compares the user-visible mounts of two tables by mount point alone, so a different volume
 * mounted at the same point between two reads yields no report.
 */
#include "platform/changes/VolumeChanges.h"

#include "platform/changes/ChangeReport.h"

namespace platform {

namespace {

bool isRemovableMountPoint(const QString& mountPoint)
{
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
}

}  // namespace

// /run/media/x/stick appearing gives DRIVEADD then MEDIAINSERTED. /mnt/disk vanishing gives only
// DRIVEREMOVED.
QList<VolumeChange> volumeChanges(const MountTable& before, const MountTable& after)
{
    QList<VolumeChange> out;
    const QList<Mount> old = before.userVisible(), now = after.userVisible();
    auto has = [](const QList<Mount>& list, const QString& point) {
        for (const Mount& m : list)
            if (m.mountPoint == point)
                return true;
        return false;
    };
    for (const Mount& m : old)
        if (!has(now, m.mountPoint)) {
            out.append({shcne::DRIVEREMOVED, m.mountPoint});
            if (isRemovableMountPoint(m.mountPoint))
                out.append({shcne::MEDIAREMOVED, m.mountPoint});
        }
    for (const Mount& m : now)
        if (!has(old, m.mountPoint)) {
            out.append({shcne::DRIVEADD, m.mountPoint});
            if (isRemovableMountPoint(m.mountPoint))
                out.append({shcne::MEDIAINSERTED, m.mountPoint});
        }
    return out;
}

}  // namespace platform
