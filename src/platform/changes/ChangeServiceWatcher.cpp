// The change service's watcher thread: reads inotify and the mount table,
// merges what arrives close together and hands the reports on.
#include "platform/changes/ChangeServiceCore_p.h"

#include "platform/changes/VolumeChanges.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/posix/ReadAll.h"

#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Events that arrive within this quiet time are merged into one batch (a
// file written right after it was made is one "create"); a steady stream
// is still delivered at least this often.
constexpr int kSettleMs = 10;
constexpr auto kMaxBatchDelay = std::chrono::milliseconds(100);
// A new folder found holding more than this (typically one moved in whole)
// is reported as one folder update rather than entry by entry.
constexpr std::size_t kMaxScanReports = 256;

bool isCreate(std::uint32_t event) { return event == shcne::CREATE || event == shcne::MKDIR; }
bool isRemoval(std::uint32_t event)
{
    return event == shcne::DELETE || event == shcne::RMDIR || event == shcne::RENAMEITEM
           || event == shcne::RENAMEFOLDER;
}

}  // namespace

void ChangeServiceCore::startLocked()
{
    if (thread.joinable())
        return;
    inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) {
        warning = errno == EMFILE ? QStringLiteral("Cannot follow changes: too many inotify instances "
                                                   "(fs.inotify.max_user_instances)")
                                  : QStringLiteral("Cannot follow changes: inotify is not available");
        return;
    }
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(inotifyFd);
        inotifyFd = -1;
        warning = QStringLiteral("Cannot follow changes: no event descriptor");
        return;
    }
    // The descriptors go to the thread by value: a stop may come before the
    // thread first runs, and then the members are already reset.
    thread = std::thread([this, ifd = inotifyFd, wfd = wakeFd] { watchLoop(ifd, wfd); });
}

void ChangeServiceCore::watchLoop(int ifd, int wfd)
{
    posix::Fd mounts(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC));
    if (mounts) {
        MountTable table = MountTable::parse(readAllFromStart(mounts.get()));
        std::lock_guard<std::mutex> guard(lock);
        volumes = std::move(table);
    }
    std::vector<RawChange> batch;
    auto batchStart = std::chrono::steady_clock::now();
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        pollfd fds[3] = {{wfd, POLLIN, 0}, {ifd, POLLIN, 0}, {mounts.get(), POLLPRI, 0}};
        const int ready = ::poll(fds, mounts ? 3 : 2, batch.empty() ? -1 : kSettleMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            return;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            if (batch.empty())
                batchStart = std::chrono::steady_clock::now();
            for (;;) {
                const ssize_t n = ::read(ifd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> guard(lock);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                    if (event->mask & IN_IGNORED) {
                        wdPath.remove(event->wd);
                        wdUsers.remove(event->wd);
                        for (auto& [id, reg] : registrations)
                            std::erase(reg.wds, event->wd);
                        continue;
                    }
                    RawChange change;
                    change.wd = event->wd;
                    change.mask = event->mask;
                    change.cookie = event->cookie;
                    change.dir = wdPath.value(event->wd);
                    if (event->len)
                        change.name = QByteArray(event->name);
                    if (change.dir.isEmpty() && !(event->mask & IN_Q_OVERFLOW))
                        continue;  // a watch dropped meanwhile
                    batch.push_back(std::move(change));
                }
            }
        }
        if (ready > 0 && mounts && (fds[2].revents & (POLLPRI | POLLERR)))
            handleVolumes(MountTable::parse(readAllFromStart(mounts.get())));
        const bool quiet = ready == 0;
        if (!batch.empty() && (quiet || std::chrono::steady_clock::now() - batchStart > kMaxBatchDelay)) {
            handleBatch(batch);
            batch.clear();
        }
    }
}

void ChangeServiceCore::handleBatch(const std::vector<RawChange>& batch)
{
    // Scans of the previous batch: their entries' own events are in this one.
    const QSet<QByteArray> earlierScans = std::exchange(scannedPaths, {});
    QSet<QByteArray> unconfirmed = earlierScans;
    const std::vector<PlannedReport> plans = planReports(batch);
    for (const PlannedReport& plan : plans) {
        if (plan.path1.isEmpty()) {
            // The kernel's queue overflowed: every watched folder may have
            // changed in ways nobody heard of.
            std::vector<QByteArray> roots;
            {
                std::lock_guard<std::mutex> guard(lock);
                for (const auto& [id, reg] : registrations)
                    if (!reg.root.isEmpty())
                        roots.push_back(reg.root);
            }
            for (const QByteArray& root : roots)
                deliver(shcne::UPDATEDIR | shcne::INTERRUPT, root, {}, true, true);
            continue;
        }
        if (isCreate(plan.event) && (unconfirmed.remove(plan.path1) || scannedPaths.remove(plan.path1)))
            continue;  // reported when its folder was read
        if (isRemoval(plan.event))
            unconfirmed.remove(plan.path1);
        std::vector<PlannedReport> found;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (plan.event == shcne::RENAMEFOLDER) {
                renameWatchedLocked(plan.path1, plan.path2);
            } else if (plan.event == shcne::MKDIR) {
                const QByteArray parent = posix::parentPath(plan.path1);
                for (auto& [id, reg] : registrations)
                    if (reg.recursive && !reg.root.isEmpty() && posix::isSameOrBelow(parent, reg.root))
                        addWatchesLocked(reg, plan.path1, true, &found);
            } else if (plan.event == shcne::RMDIR) {
                // A folder moved away keeps its watches in the kernel: drop them.
                QList<int> gone;
                for (auto it = wdPath.cbegin(); it != wdPath.cend(); ++it)
                    if (posix::isSameOrBelow(it.value(), plan.path1) && plan.path1 != "/")
                        gone.append(it.key());
                for (int wd : gone) {
                    ::inotify_rm_watch(inotifyFd, wd);
                    wdPath.remove(wd);
                    wdUsers.remove(wd);
                    for (auto& [id, reg] : registrations)
                        std::erase(reg.wds, wd);
                }
            }
        }
        deliver(plan.event | shcne::INTERRUPT, plan.path1, plan.path2, plan.isFolder, false);
        if (!found.empty())
            reportScanned(plan.path1, found);
    }
    // A scanned entry made and removed again within this batch lost both its
    // events to the merging, but it was reported: when it is gone at the end
    // of the batch, that is news.
    if (unconfirmed.isEmpty())
        return;
    QHash<QByteArray, std::uint32_t> lastChange;
    for (const RawChange& raw : batch) {
        if (raw.name.isEmpty() || !(raw.mask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM)))
            continue;
        const QByteArray path = posix::joinPath(raw.dir, raw.name);
        if (unconfirmed.contains(path))
            lastChange.insert(path, raw.mask);
    }
    for (auto it = lastChange.cbegin(); it != lastChange.cend(); ++it) {
        if (!(it.value() & (IN_DELETE | IN_MOVED_FROM)))
            continue;
        const bool isDir = it.value() & IN_ISDIR;
        deliver((isDir ? shcne::RMDIR : shcne::DELETE) | shcne::INTERRUPT, it.key(), {}, isDir, false);
    }
}

void ChangeServiceCore::reportScanned(const QByteArray& folder, std::vector<PlannedReport>& found)
{
    // Several recursive registrations read the same folder: once each entry.
    QSet<QByteArray> unique;
    std::erase_if(found, [&](const PlannedReport& entry) {
        if (unique.contains(entry.path1))
            return true;
        unique.insert(entry.path1);
        return false;
    });
    if (found.size() > kMaxScanReports) {
        deliver(shcne::UPDATEDIR | shcne::INTERRUPT, folder, {}, true, true);
        return;
    }
    for (const PlannedReport& entry : found) {
        scannedPaths.insert(entry.path1);
        deliver(entry.event | shcne::INTERRUPT, entry.path1, {}, entry.isFolder, false);
    }
}

void ChangeServiceCore::handleVolumes(const MountTable& now)
{
    QList<VolumeChange> changes;
    {
        std::lock_guard<std::mutex> guard(lock);
        changes = volumeChanges(volumes, now);
        volumes = now;
    }
    for (const VolumeChange& change : changes)
        deliver(change.event | shcne::INTERRUPT, encodeFileName(change.mountPoint), {}, true, true);
}

}  // namespace platform
