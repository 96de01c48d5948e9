// The mount table (/proc/self/mounts): fields with octal escapes, the
// volumes a user sees, and the volume that holds a path.
#include "FuzzSupport.h"

#include "platform/posix/MountTable.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const platform::MountTable table = platform::MountTable::parse(input, QStringLiteral("/home/user"));
    const QList<platform::Mount> visible = table.userVisible();
    fuzz::check(visible.size() <= table.mounts().size(), "more visible volumes than mounts");
    for (const platform::Mount& mount : table.mounts()) {
        const platform::Mount* holder = table.mountOf(mount.mountPoint + QStringLiteral("/x"));
        // The kernel writes mount points clean; only those are looked up.
        if (QDir::cleanPath(mount.mountPoint) == mount.mountPoint)
            fuzz::check(holder != nullptr, "no mount holds a path below an absolute mount point");
        table.volumeOf(mount.mountPoint);
        table.volumeOf(mount.source);
    }
    const QString volume = table.volumeOf(QStringLiteral("/home/user/Documents"));
    fuzz::check(volume.startsWith(u'/'), "an absolute path is on no volume");
    platform::MountTable::unescape(input);
    return 0;
}
