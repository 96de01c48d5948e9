#pragma once

#include "platform/changes/ChangeReport.h"
#include "platform/changes/VolumeChanges.h"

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

class ChangeServiceCore;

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
    // Watched folders on slow volumes (network file systems, FUSE) are read
    // again every `milliseconds` (2000) on a thread per volume, and what
    // other machines changed there is reported like the kernel's events.
    // The interval applies to pollers started afterwards.
    void setPollInterval(int milliseconds);
    // Registrations whose folder is being polled.
    int polledFolderCount() const;
    // Tests: a lower ceiling than the kernel's for the number of watches.
    void setWatchLimit(int limit);
    // Tests: called on the watcher thread right after a folder that appeared
    // below a recursive watch got its watch, before it is read.
    void setFolderWatchedHook(std::function<void(const QString& folder)> hook);

    // Delivers a report of the program's own to every matching
    // registration; any thread. For UPDATEIMAGE, path1 is the image index.
    void announce(std::uint32_t event, const QString& path1, const QString& path2);

    // The Trash's content changed where no watch sees it (the trash folders
    // of slow volumes, read in the background): every registration without
    // a folder (the Trash, the Computer and the other virtual folders are
    // watched that way) hears an UPDATEDIR whose list is the Trash. Any
    // thread; no file-system access.
    void announceTrashUpdate();

    ~ChangeService();

private:
    ChangeService();
    std::unique_ptr<ChangeServiceCore> d;
};

// SHChangeNotify: the program tells the views about a change it made.
inline void announceChange(std::uint32_t event, const QString& path1, const QString& path2 = {})
{
    ChangeService::instance().announce(event, path1, path2);
}

}  // namespace platform
