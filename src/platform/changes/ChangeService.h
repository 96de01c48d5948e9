#pragma once

#include "platform/namespace/ItemIdList.h"
#include "platform/posix/MountTable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The shell's change notification over inotify and the mount table
// (docs/platform.md "Changes"). One process-wide service watches folders for
// any number of registrations and turns what the kernel reports into the
// shell's change kinds, each with absolute identifier lists. Reports reach
// a registration on the thread of the QObject it registered with (the UI
// thread), through that thread's event loop. The program's own announcements
// (announceChange) are delivered the same way, so views update even where
// the kernel's watches do not reach.
namespace platform {

// The shell's change kinds (the values the components test).
namespace shcne {
inline constexpr std::uint32_t RENAMEITEM = 0x1;
inline constexpr std::uint32_t CREATE = 0x2;
inline constexpr std::uint32_t DELETE = 0x4;
inline constexpr std::uint32_t MKDIR = 0x8;
inline constexpr std::uint32_t RMDIR = 0x10;
inline constexpr std::uint32_t MEDIAINSERTED = 0x20;
inline constexpr std::uint32_t MEDIAREMOVED = 0x40;
inline constexpr std::uint32_t DRIVEREMOVED = 0x80;
inline constexpr std::uint32_t DRIVEADD = 0x100;
inline constexpr std::uint32_t NETSHARE = 0x200;
inline constexpr std::uint32_t NETUNSHARE = 0x400;
inline constexpr std::uint32_t ATTRIBUTES = 0x800;
inline constexpr std::uint32_t UPDATEDIR = 0x1000;
inline constexpr std::uint32_t UPDATEITEM = 0x2000;
inline constexpr std::uint32_t SERVERDISCONNECT = 0x4000;
inline constexpr std::uint32_t UPDATEIMAGE = 0x8000;
inline constexpr std::uint32_t DRIVEADDGUI = 0x10000;
inline constexpr std::uint32_t RENAMEFOLDER = 0x20000;
inline constexpr std::uint32_t FREESPACE = 0x40000;
inline constexpr std::uint32_t ASSOCCHANGED = 0x8000000;
inline constexpr std::uint32_t ALLEVENTS = 0x7FFFFFFF;
// Set on reports that come from the kernel rather than from the program.
inline constexpr std::uint32_t INTERRUPT = 0x80000000;
}  // namespace shcne

struct ChangeReport {
    std::uint32_t event = 0;  // one kind, with shcne::INTERRUPT for kernel reports
    QString path1, path2;     // empty when the kind has none
    IdListPtr item1, item2;   // absolute; none when no object can be named
    qint64 value = 0;         // UPDATEIMAGE: the image index
};
using ChangeReportPtr = std::shared_ptr<const ChangeReport>;
using ChangeCallback = std::function<void(const ChangeReportPtr&)>;

class ChangeService {
public:
    static ChangeService& instance();

    // Watches `path` (an absolute folder; empty for the Computer: volumes
    // only) for the kinds in `events`; with `recursive` every folder below
    // is watched as well, links not followed. `callback` runs on
    // `context`'s thread; deregister before `context` goes away. Returns
    // the registration number, 0 when nothing could be watched (see
    // lastWarning()). A registration that ran out of watches stays, covering
    // what it could.
    unsigned registerWatch(QObject* context, const QString& path, bool recursive, std::uint32_t events,
                           ChangeCallback callback);
    // No more reports for `id` after this returns, also none already queued.
    // 0 and unknown numbers are ignored.
    void deregister(unsigned id);

    // The last problem met, as a sentence for the user (e.g. running out of
    // inotify watches); empty when none.
    QString lastWarning() const;
    // Folders watched at the moment.
    int watchCount() const;
    // Tests: a lower ceiling than the kernel's for the number of watches.
    void setWatchLimit(int limit);
    // Tests: called on the watcher thread right after a folder that appeared
    // below a recursive watch got its watch, before it is read.
    void setFolderWatchedHook(std::function<void(const QString& folder)> hook);

    // Delivers a report of the program's own to every matching
    // registration; any thread. For UPDATEIMAGE, path1 is the image index.
    void announce(std::uint32_t event, const QString& path1, const QString& path2);

    ~ChangeService();

private:
    ChangeService();
    class Impl;
    std::unique_ptr<Impl> d;
};

// SHChangeNotify: the program tells the views about a change it made.
inline void announceChange(std::uint32_t event, const QString& path1, const QString& path2 = {})
{
    ChangeService::instance().announce(event, path1, path2);
}

// The drive and media reports between two mount tables, in order: removed
// volumes (DRIVEREMOVED, and MEDIAREMOVED for removable media under /media
// or /run/media), then added ones (DRIVEADD, MEDIAINSERTED).
struct VolumeChange {
    std::uint32_t event;
    QString mountPoint;
};
QList<VolumeChange> volumeChanges(const MountTable& before, const MountTable& after);

// Absolute identifier list of a changed path. A path that no longer exists
// (a deleted object) is named through its parent's list and its last
// component; none when even the parent is gone.
IdListPtr changeIdList(const QByteArray& path, bool isFolder);

}  // namespace platform
