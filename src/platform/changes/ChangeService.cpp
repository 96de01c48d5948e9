// The change service's public face: registrations come and go here, the
// program's own announcements enter here.
#include "platform/changes/ChangeService.h"

#include "platform/changes/ChangeServiceCore_p.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"

#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QByteArray normalFolder(const QString& path)
{
    QByteArray bytes = encodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes;
}

}  // namespace

ChangeService& ChangeService::instance()
{
    static ChangeService service;
    return service;
}

ChangeService::ChangeService() : d(std::make_unique<ChangeServiceCore>()) {}

ChangeService::~ChangeService() = default;

unsigned ChangeService::registerWatch(QObject* context, const QString& path, bool recursive, std::uint32_t events,
                                      ChangeCallback callback)
{
    if (!context || !callback)
        return 0;
    const QByteArray root = path.isEmpty() ? QByteArray() : normalFolder(path);
    // A folder on a slow volume is only polled, on its volume's thread: a
    // stat or an inotify watch would wait here (and under the service's
    // lock) for a server that may not answer. This machine's own file
    // operations announce their changes, so they still show at once.
    const bool slow = root.startsWith('/') && !MountTable::slowVolumeOf(decodeFileName(root)).isEmpty();
    if (!root.isEmpty() && !slow) {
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
    ChangeServiceCore::Registration& reg = d->registrations[id];
    reg.root = root;
    reg.recursive = recursive;
    reg.events = events;
    reg.callback = std::move(callback);
    reg.relay = new CrossThreadRelay;
    reg.relay->moveToThread(context->thread());
    if (!root.isEmpty()) {
        if (!slow)
            d->addWatchesLocked(reg, root, recursive);
        d->pollIfSlowLocked(id, root);
    }
    return id;
}

void ChangeService::deregister(unsigned id)
{
    std::thread finished;
    int oldInotify = -1, oldWake = -1;
    // Goes after the lock is released: its thread may be delivering.
    std::unique_ptr<FolderPoller> idlePoller;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        auto it = d->registrations.find(id);
        if (it == d->registrations.end())
            return;
        idlePoller = d->stopPollingLocked(id);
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

void ChangeService::setPollInterval(int milliseconds)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->pollInterval = std::chrono::milliseconds(milliseconds);
}

int ChangeService::polledFolderCount() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return int(d->polledVolume.size());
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

void ChangeService::announceTrashUpdate()
{
    auto report = std::make_shared<ChangeReport>();
    report->event = shcne::UPDATEDIR;
    report->item1 = makeKindItem(ItemKind::Trash);
    std::lock_guard<std::mutex> guard(d->lock);
    d->deliverToFolderlessLocked(report);
}

}  // namespace platform
