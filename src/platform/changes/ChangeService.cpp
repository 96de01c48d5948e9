#include "platform/changes/ChangeService.h"

#include "platform/changes/ChangeService_p.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <utility>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint32_t kVolumeEvents =
    shcne::DRIVEADD | shcne::DRIVEREMOVED | shcne::MEDIAINSERTED | shcne::MEDIAREMOVED | shcne::DRIVEADDGUI;

bool isSameOrBelow(const QByteArray& path, const QByteArray& root)
{
    if (path == root)
        return true;
    if (root == "/")
        return path.startsWith('/');
    return path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == '/';
}

QByteArray normalFolder(const QString& path)
{
    QByteArray bytes = encodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes;
}

bool isRemovableMountPoint(const QString& mountPoint)
{
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
}

}  // namespace

// ---- identifier lists and volumes --------------------------------------

IdListPtr changeIdList(const QByteArray& path, bool isFolder)
{
    IdListPtr list;
    if (path.isEmpty())
        return makeKindItem(ItemKind::Computer);
    if (parseAbsolutePath(path, list) == 0)
        return list;
    const QByteArray parent = posix::parentPath(path);
    const QByteArray name = posix::lastComponent(path);
    IdListPtr parentList;
    if (parent == path || parseAbsolutePath(parent, parentList) != 0)
        return {};
    IdListPtr item = makeFileItem(name.constData(), int(name.size()), isFolder ? fileflag::Folder : 0,
                                  isFolder ? DT_DIR : DT_REG);
    if (!item)
        return {};
    return IdListPtr(idListConcat(parentList.get(), item.get()));
}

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

// ---- the service ---------------------------------------------------------

ChangeService& ChangeService::instance()
{
    static ChangeService service;
    return service;
}

ChangeService::ChangeService() : d(std::make_unique<Impl>()) {}

ChangeService::~ChangeService() = default;

unsigned ChangeService::registerWatch(QObject* context, const QString& path, bool recursive, std::uint32_t events,
                                      ChangeCallback callback)
{
    if (!context || !callback)
        return 0;
    const QByteArray root = path.isEmpty() ? QByteArray() : normalFolder(path);
    if (!root.isEmpty()) {
        struct stat st;
        if (!root.startsWith('/') || ::stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::lock_guard<std::mutex> guard(d->lock);
            d->warning = QStringLiteral("Cannot follow changes in \"%1\": %2.")
                             .arg(path, QString::fromLocal8Bit(std::strerror(root.startsWith('/') ? errno : EINVAL)));
            return 0;
        }
    }
    std::lock_guard<std::mutex> guard(d->lock);
    d->startLocked();
    if (d->inotifyFd < 0)
        return 0;
    const unsigned id = d->nextId++;
    Impl::Registration& reg = d->registrations[id];
    reg.root = root;
    reg.recursive = recursive;
    reg.events = events;
    reg.callback = std::move(callback);
    reg.relay = new CrossThreadRelay;
    reg.relay->moveToThread(context->thread());
    if (!root.isEmpty())
        d->addWatchesLocked(reg, root, recursive);
    return id;
}

void ChangeService::deregister(unsigned id)
{
    std::thread finished;
    int oldInotify = -1, oldWake = -1;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        auto it = d->registrations.find(id);
        if (it == d->registrations.end())
            return;
        d->dropWatchesLocked(it->second);
        QObject* relay = it->second.relay;
        // Deleting the relay drops the reports still queued for it; from
        // another thread it can only be scheduled, and the flag stops them.
        it->second.alive->store(false);
        if (relay->thread() == QThread::currentThread())
            delete relay;
        else
            relay->deleteLater();
        d->registrations.erase(it);
        if (d->registrations.empty() && d->thread.joinable()) {
            // Nobody listens: the thread and its descriptors go; the next
            // registration starts afresh.
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(d->wakeFd, &one, sizeof one);
            finished = std::move(d->thread);
            oldInotify = std::exchange(d->inotifyFd, -1);
            oldWake = std::exchange(d->wakeFd, -1);
            d->wdPath.clear();
            d->wdUsers.clear();
        }
    }
    if (finished.joinable()) {
        finished.join();
        ::close(oldInotify);
        ::close(oldWake);
    }
}

QString ChangeService::lastWarning() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->warning;
}

int ChangeService::watchCount() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return int(d->wdPath.size());
}

void ChangeService::setWatchLimit(int limit)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->watchLimit = limit;
}

void ChangeService::setFolderWatchedHook(std::function<void(const QString& folder)> hook)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->folderWatchedHook = std::move(hook);
}

void ChangeService::announce(std::uint32_t event, const QString& path1, const QString& path2)
{
    if ((event & ~shcne::INTERRUPT) == shcne::UPDATEIMAGE) {
        // The image list changed: path1 carries the image index, not a path.
        d->deliver(shcne::UPDATEIMAGE, {}, {}, false, false, path1.toLongLong());
        return;
    }
    const QByteArray p1 = path1.isEmpty() ? QByteArray() : normalFolder(path1);
    const QByteArray p2 = path2.isEmpty() ? QByteArray() : normalFolder(path2);
    struct stat st;
    const QByteArray& existing = p2.isEmpty() ? p1 : p2;
    const bool isFolder = (event & (shcne::MKDIR | shcne::RMDIR | shcne::RENAMEFOLDER | shcne::UPDATEDIR))
                          || (::stat(existing.constData(), &st) == 0 && S_ISDIR(st.st_mode));
    d->deliver(event & ~shcne::INTERRUPT, p1, p2, isFolder, event & shcne::UPDATEDIR);
}

// ---- Impl: watches and delivery -------------------------------------------

ChangeService::Impl::~Impl()
{
    std::thread running;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
            running = std::move(thread);
        }
    }
    if (running.joinable())
        running.join();
    if (inotifyFd >= 0)
        ::close(inotifyFd);
    if (wakeFd >= 0)
        ::close(wakeFd);
}

bool ChangeService::Impl::addWatchesLocked(Registration& reg, const QByteArray& dir, bool recursive,
                                           std::vector<PlannedReport>* found)
{
    constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
                                    | IN_DELETE_SELF | IN_ONLYDIR;
    std::vector<QByteArray> pending{dir};
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        int wd = -1;
        if (watchLimit >= 0 && wdPath.size() >= watchLimit) {
            errno = ENOSPC;
        } else {
            // Below the root, links are never followed (no loops, no escape).
            wd = ::inotify_add_watch(inotifyFd, folder.constData(), kMask | (folder == reg.root ? 0 : IN_DONT_FOLLOW));
        }
        if (wd < 0) {
            if (errno == ENOSPC) {
                warning = QStringLiteral("Not enough inotify watches to follow changes below %1 "
                                         "(fs.inotify.max_user_watches)")
                              .arg(decodeFileName(folder));
                qWarning("%s", qUtf8Printable(warning));
                return false;
            }
            continue;  // vanished or unreadable: nothing to follow there
        }
        if (std::find(reg.wds.begin(), reg.wds.end(), wd) == reg.wds.end()) {
            reg.wds.push_back(wd);
            wdUsers[wd] += 1;
        }
        wdPath.insert(wd, folder);
        if (found && folderWatchedHook)
            folderWatchedHook(decodeFileName(folder));
        if (!recursive)
            continue;
        posix::Fd fd = posix::openDirectory(folder);
        DIR* handle = fd ? ::fdopendir(fd.release()) : nullptr;
        if (!handle)
            continue;
        while (dirent* entry = ::readdir(handle)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            bool isDir = entry->d_type == DT_DIR;
            const QByteArray child = posix::joinPath(folder, QByteArray(entry->d_name));
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isDir = ::lstat(child.constData(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (isDir)
                pending.push_back(child);
            if (found)
                found->push_back({isDir ? shcne::MKDIR : shcne::CREATE, child, {}, isDir});
        }
        ::closedir(handle);
    }
    return true;
}

void ChangeService::Impl::dropWatchesLocked(Registration& reg)
{
    for (int wd : reg.wds) {
        auto users = wdUsers.find(wd);
        if (users == wdUsers.end())
            continue;
        if (--users.value() <= 0) {
            wdUsers.erase(users);
            wdPath.remove(wd);
            ::inotify_rm_watch(inotifyFd, wd);
        }
    }
    reg.wds.clear();
}

void ChangeService::Impl::renameWatchedLocked(const QByteArray& from, const QByteArray& to)
{
    for (auto it = wdPath.begin(); it != wdPath.end(); ++it)
        if (isSameOrBelow(it.value(), from))
            it.value() = to + it.value().mid(from.size());
}

bool ChangeService::Impl::matchesLocked(const Registration& reg, std::uint32_t event, const QByteArray& path,
                                        bool folderItself) const
{
    if (!(reg.events & event))
        return false;
    if (event & kVolumeEvents)
        return reg.root.isEmpty() || isSameOrBelow(path, reg.root) || isSameOrBelow(reg.root, path);
    if (reg.root.isEmpty())
        return reg.recursive;  // the Computer holds everything
    if (path.isEmpty())
        return true;  // a change of the whole system (associations, image list)
    if (path == reg.root)
        return true;  // the watched folder itself changed, went or was renamed
    const QByteArray dir = folderItself ? path : posix::parentPath(path);
    return dir == reg.root || (reg.recursive && isSameOrBelow(dir, reg.root));
}

void ChangeService::Impl::deliverLocked(const ChangeReportPtr& report, const QByteArray& path1, bool folderItself)
{
    const std::uint32_t event = report->event & ~shcne::INTERRUPT;
    const QByteArray path2 = encodeFileName(report->path2);
    for (auto& [id, reg] : registrations) {
        if (!matchesLocked(reg, event, path1, folderItself)
            && (path2.isEmpty() || !matchesLocked(reg, event, path2, folderItself)))
            continue;
        // A registration that was dropped hears nothing that was already
        // queued for it: the flag is checked on the receiving thread.
        ChangeCallback callback = reg.callback;
        auto alive = reg.alive;
        reg.relay->post([alive, callback, report] {
            if (alive->load())
                callback(report);
        });
    }
}

void ChangeService::Impl::deliver(std::uint32_t event, const QByteArray& path1, const QByteArray& path2,
                                  bool isFolder, bool folderItself, qint64 value)
{
    // The lists are made outside the lock: they stat the path's components.
    auto report = std::make_shared<ChangeReport>();
    report->event = event;
    report->path1 = decodeFileName(path1);
    report->path2 = decodeFileName(path2);
    report->value = value;
    const std::uint32_t kind = event & ~shcne::INTERRUPT;
    if (!(kind & (shcne::ASSOCCHANGED | shcne::UPDATEIMAGE))) {
        if (!path1.isEmpty() || (kind & kVolumeEvents))
            report->item1 = changeIdList(path1, isFolder);
        if (!path2.isEmpty())
            report->item2 = changeIdList(path2, isFolder);
    }
    std::lock_guard<std::mutex> guard(lock);
    deliverLocked(report, path1, folderItself);
}

}  // namespace platform
