// The change service's watches and delivery: adding and dropping inotify
// watches for registrations, matching reports to them and posting each to
// its registration's thread.
#include "platform/changes/ChangeServiceCore_p.h"

#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Kinds matched by volume rather than by folder containment.
constexpr std::uint32_t kVolumeEvents =
    shcne::DRIVEADD | shcne::DRIVEREMOVED | shcne::MEDIAINSERTED | shcne::MEDIAREMOVED | shcne::DRIVEADDGUI;

// A registration that was dropped hears nothing that was already queued for
// it: the flag is checked on the receiving thread.
void postTo(const ChangeServiceCore::Registration& reg, const ChangeReportPtr& report)
{
    // The lambda holds its own copies of the callback and flag, so it stays valid after the
    // registration is erased.
    ChangeCallback callback = reg.callback;
    auto alive = reg.alive;
    reg.relay->post([alive, callback, report] {
        if (alive->load())
            callback(report);
    });
}

}  // namespace

ChangeServiceCore::~ChangeServiceCore()
{
    std::thread running;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The write on wakeFd asks the watcher thread to end; it is joined after the lock is
        // released, because that thread takes `lock` itself.
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
            running = std::move(thread);
        }
    }
    if (running.joinable())
        running.join();
    // Closed only after the join, so the thread never reads a closed or reused descriptor.
    if (inotifyFd >= 0)
        ::close(inotifyFd);
    if (wakeFd >= 0)
        ::close(wakeFd);
}

bool ChangeServiceCore::addWatchesLocked(Registration& reg, const QByteArray& dir, bool recursive,
                                           std::vector<PlannedReport>* found)
{
    constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
                                    | IN_DELETE_SELF | IN_ONLYDIR;
    // Depth-first with an explicit stack, so deep trees cost no recursion.
    std::vector<QByteArray> pending{dir};
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        int wd = -1;
        // The test ceiling acts like the kernel's limit, ENOSPC included.
        if (watchLimit >= 0 && wdPath.size() >= watchLimit) {
            errno = ENOSPC;
        } else {
            // Below the root, links are never followed (no loops, no escape).
            wd = ::inotify_add_watch(inotifyFd, folder.constData(), kMask | (folder == reg.root ? 0 : IN_DONT_FOLLOW));
        }
        if (wd < 0) {
            // Out of watches: the warning is set and the walk stops, keeping the watches already
            // added.
            if (errno == ENOSPC) {
                warning = QStringLiteral("Not enough inotify watches to follow changes below %1 "
                                         "(fs.inotify.max_user_watches)")
                              .arg(decodeFileName(folder));
                qWarning("%s", qUtf8Printable(warning));
                return false;
            }
            continue;  // vanished or unreadable: nothing to follow there
        }
        // Adding a watch on a folder already watched gives back the same descriptor, so it is
        // counted once per registration while wdUsers counts the registrations sharing it.
        if (std::find(reg.wds.begin(), reg.wds.end(), wd) == reg.wds.end()) {
            reg.wds.push_back(wd);
            wdUsers[wd] += 1;
        }
        wdPath.insert(wd, folder);
        // The hook runs only on the `found` path, that is for a folder that appeared below a
        // recursive watch.
        if (found && folderWatchedHook)
            folderWatchedHook(decodeFileName(folder));
        if (!recursive)
            continue;
        DirectoryReader dir(folder);
        while (const DirectoryEntry* entry = dir.next()) {
            bool isDir = entry->type == DT_DIR;
            const QByteArray child = posix::joinPath(folder, entry->nameBytes());
            // The entry type is unknown on some file systems: lstat-like fstatat decides, so a
            // link to a folder is not descended.
            if (entry->type == DT_UNKNOWN) {
                struct stat st;
                isDir = ::fstatat(dir.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (isDir)
                pending.push_back(child);
            // Every entry is reported, folders as MKDIR and the rest as CREATE.
            if (found)
                found->push_back({isDir ? shcne::MKDIR : shcne::CREATE, child, {}, isDir});
        }
    }
    return true;
}

void ChangeServiceCore::dropWatchesLocked(Registration& reg)
{
    for (int wd : reg.wds) {
        auto users = wdUsers.find(wd);
        if (users == wdUsers.end())
            continue;
        // The kernel watch goes only when its last registration lets go of it.
        if (--users.value() <= 0) {
            wdUsers.erase(users);
            wdPath.remove(wd);
            ::inotify_rm_watch(inotifyFd, wd);
        }
    }
    reg.wds.clear();
}

// Rewrites the stored path of the renamed folder and of every watched folder below it, e.g. from
// /a/b to /a/c turns /a/b/d into /a/c/d.
void ChangeServiceCore::renameWatchedLocked(const QByteArray& from, const QByteArray& to)
{
    for (auto it = wdPath.begin(); it != wdPath.end(); ++it)
        if (posix::isSameOrBelow(it.value(), from))
            it.value() = to + it.value().mid(from.size());
}

bool ChangeServiceCore::matchesLocked(const Registration& reg, std::uint32_t event, const QByteArray& path,
                                        bool folderItself) const
{
    if (!(reg.events & event))
        return false;
    // A volume event reaches a registration whose folder lies on the volume or contains it, and
    // every Computer registration.
    if (event & kVolumeEvents)
        return reg.root.isEmpty() || posix::isSameOrBelow(path, reg.root) || posix::isSameOrBelow(reg.root, path);
    // A Computer registration hears folder changes only when it is recursive.
    if (reg.root.isEmpty())
        return reg.recursive;  // the Computer holds everything
    if (path.isEmpty())
        return true;  // a change of the whole system (associations, image list)
    if (path == reg.root)
        return true;  // the watched folder itself changed, went or was renamed
    // Example: with root /h non-recursive, /h/x matches (its parent is the root) but /h/d/x does
    // not; recursive, both do.
    const QByteArray dir = folderItself ? path : posix::parentPath(path);
    return dir == reg.root || (reg.recursive && posix::isSameOrBelow(dir, reg.root));
}

void ChangeServiceCore::deliverLocked(const ChangeReportPtr& report, const QByteArray& path1, bool folderItself)
{
    const std::uint32_t event = report->event & ~shcne::INTERRUPT;
    const QByteArray path2 = encodeFileName(report->path2);
    for (auto& [id, reg] : registrations) {
        // Either path matching is enough, so a rename into or out of the folder reaches it.
        if (!matchesLocked(reg, event, path1, folderItself)
            && (path2.isEmpty() || !matchesLocked(reg, event, path2, folderItself)))
            continue;
        postTo(reg, report);
    }
}

void ChangeServiceCore::deliverToFolderlessLocked(const ChangeReportPtr& report)
{
    for (auto& [id, reg] : registrations) {
        // Only the kind is tested: these registrations have no folder to compare.
        if (!reg.root.isEmpty() || !(reg.events & report->event))
            continue;
        postTo(reg, report);
    }
}

void ChangeServiceCore::deliver(std::uint32_t event, const QByteArray& path1, const QByteArray& path2,
                                  bool isFolder, bool folderItself, qint64 value)
{
    // The lists are made outside the lock: they stat the path's components.
    auto report = std::make_shared<ChangeReport>();
    report->event = event;
    report->path1 = decodeFileName(path1);
    report->path2 = decodeFileName(path2);
    report->value = value;
    const std::uint32_t kind = event & ~shcne::INTERRUPT;
    // Association and image-list changes carry no object, so they get no lists; a volume event
    // with no path still gets the Computer's list.
    if (!(kind & (shcne::ASSOCCHANGED | shcne::UPDATEIMAGE))) {
        if (!path1.isEmpty() || (kind & kVolumeEvents))
            report->item1 = changeIdList(path1, isFolder);
        if (!path2.isEmpty())
            report->item2 = changeIdList(path2, isFolder);
    }
    // The lock is held only for matching and posting.
    std::lock_guard<std::mutex> guard(lock);
    deliverLocked(report, path1, folderItself);
}

void ChangeServiceCore::pollIfSlowLocked(unsigned id, const QByteArray& root)
{
    // Only folders on a slow file system type get a poller.
    const std::shared_ptr<const MountTable> table = MountTable::current();
    const Mount* mount = table->mountOf(decodeFileName(root));
    if (!mount || !MountTable::isSlowFsType(mount->fsType))
        return;
    const QByteArray volume = encodeFileName(mount->mountPoint);
    // One poller per mount point, made on first use; its interval is the one current at that
    // moment.
    std::unique_ptr<FolderPoller>& poller = pollers[volume];
    if (!poller)
        poller = std::make_unique<FolderPoller>(
            [this](std::uint32_t event, const QByteArray& path1, const QByteArray& path2, bool isFolder) {
                // The poller's folder updates are about a watched folder
                // itself, not an item of its parent.
                deliver(event, path1, path2, isFolder, event == shcne::UPDATEDIR);
            },
            pollInterval);
    // The registration's folder is joined to the poller, and its volume recorded so
    // stopPollingLocked can find it.
    poller->addFolder(id, root);
    polledVolume[id] = volume;
}

std::unique_ptr<FolderPoller> ChangeServiceCore::stopPollingLocked(unsigned id)
{
    auto volume = polledVolume.find(id);
    if (volume == polledVolume.end())
        return {};
    auto poller = pollers.find(volume->second);
    polledVolume.erase(volume);
    if (poller == pollers.end())
        return {};
    poller->second->removeFolder(id);
    // The poller is still used by another registration and stays.
    if (!poller->second->empty())
        return {};
    // Returned rather than destroyed here: its thread may be waiting in deliver for `lock`, so the
    // caller destroys it after releasing the lock.
    std::unique_ptr<FolderPoller> idle = std::move(poller->second);
    pollers.erase(poller);
    return idle;
}

}  // namespace platform
