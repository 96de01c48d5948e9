/*
 * Builds the places bar in a fixed order: home, desktop, documents, downloads, the Computer
 * special folder, then the user-visible mounts. One set of cleaned paths is shared by the folder
 * and volume steps, so a path is offered once. The special-folder entry has no path and is not
 * checked against that set.
 */
#include "dialog/form/VtPlaces.h"

#include "dialog/common/VtShellUtils.h"
#include "platform/filetypes/IconStore.h"
#include "platform/posix/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace dialog {

namespace {

void addFolder(std::vector<TVtPlaceData>& places, QSet<QString>& seen, const QString& path, const QString& caption)
{
    const QString clean = QDir::cleanPath(path);
    // QStandardPaths answers an empty string for an unknown location; such a location, a path
    // already offered, or a path that is not a folder is skipped.
    if (path.isEmpty() || seen.contains(clean) || !QFileInfo(clean).isDir())
        return;
    seen.insert(clean);
    // With no caption, the last path component is used: "/home/u/Documents" gives "Documents".
    places.push_back({kNoSpecialFolder, caption.isEmpty() ? QFileInfo(clean).fileName() : caption, clean,
                      GetSystemImageIndex(clean)});
}

void addSpecial(std::vector<TVtPlaceData>& places, int number)
{
    platform::IdListPtr list(SpecialFolderLocation(number));
    // A special folder with no id list, or with no display name, is left out.
    if (!list)
        return;
    const QString caption = GetDisplayName(nullptr, list.get(), nkNormal);
    if (caption.isEmpty())
        return;
    places.push_back({number, caption, {}, GetSystemImageIndex(list.get())});
}

void addVolume(std::vector<TVtPlaceData>& places, QSet<QString>& seen, const platform::Mount& mount)
{
    const QString point = QDir::cleanPath(mount.mountPoint);
    // The root mount is never offered, nor is a mount point already listed as a user folder.
    if (seen.contains(point) || point == QLatin1String("/"))
        return;
    seen.insert(point);
    QString caption = QFileInfo(point).fileName();
    // The fallback covers a point with no last component, whose whole path then becomes the
    // caption.
    if (caption.isEmpty())
        caption = point;
    // The picture by kind: asking the volume for its own would touch it.
    const QString key = mount.isNetwork ? QStringLiteral("folder-remote|network-server|drive-harddisk")
                                        : QStringLiteral("drive-removable-media|drive-harddisk");
    places.push_back({kNoSpecialFolder, caption, point, platform::IconStore::instance().indexOf(key)});
}

}  // namespace

std::vector<TVtPlaceData> LoadPlaces()
{
    return LoadPlaces(*platform::MountTable::current());
}

std::vector<TVtPlaceData> LoadPlaces(const platform::MountTable& mounts)
{
    std::vector<TVtPlaceData> places;
    QSet<QString> seen;
    const QString home = QDir::homePath();
    // Home is added first, so an XDG folder equal to it is the one dropped.
    addFolder(places, seen, home, QStringLiteral("Home"));
    // A user folder that is the home folder itself (no XDG folders set up)
    // is not offered twice.
    addFolder(places, seen, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), {});
    addFolder(places, seen, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), {});
    addFolder(places, seen, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), {});
    addSpecial(places, kComputerFolderNumber);
    for (const platform::Mount& mount : mounts.userVisible())
        addVolume(places, seen, mount);
    return places;
}

}  // namespace dialog
