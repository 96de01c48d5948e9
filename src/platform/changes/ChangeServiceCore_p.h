#pragma once

// Internal to the change service, not part of its API: the registrations,
// the watches and the watcher thread behind ChangeService. Registrations
// enter through ChangeService.cpp, watches and delivery are in
// ChangeServiceCore.cpp, the watcher thread in ChangeServiceWatcher.cpp.
//
// Threads: registrations come from any thread, the watcher thread reads
// inotify; both meet under `lock`. Reports reach a registration through its
// relay, on the thread of the object it registered with.
// Failures: running out of watches or descriptors sets `warning`.

#include "platform/base/CrossThreadRelay.h"
#include "platform/changes/ChangePlanner_p.h"
#include "platform/changes/FolderPoller_p.h"
#include "platform/changes/ChangeReport.h"
#include "platform/posix/MountTable.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class ChangeServiceCore {
public:
    struct Registration {
        QByteArray root;  // empty: the Computer
        bool recursive = false;
        std::uint32_t events = 0;
        ChangeCallback callback;
        CrossThreadRelay* relay = nullptr;  // lives on the context's thread
        std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
        std::vector<int> wds;
    };

    ~ChangeServiceCore();

    // All below under `lock`.
    mutable std::mutex lock;
    std::map<unsigned, Registration> registrations;
    unsigned nextId = 1;
    QHash<int, QByteArray> wdPath;  // watch descriptor -> folder
    QHash<int, int> wdUsers;        // watch descriptor -> registrations using it
    QString warning;
    int watchLimit = -1;
    std::function<void(const QString&)> folderWatchedHook;
    int inotifyFd = -1;
    int wakeFd = -1;
    std::thread thread;

    // Locked helpers.
    void startLocked();
    // Adds watches for `dir` (and below, when recursive) to `reg`; false
    // when the watch limit was hit (the warning is set). With `found`, what
    // the newly watched folders hold is appended as creates and mkdirs.
    bool addWatchesLocked(Registration& reg, const QByteArray& dir, bool recursive,
                          std::vector<PlannedReport>* found = nullptr);
    void dropWatchesLocked(Registration& reg);
    void renameWatchedLocked(const QByteArray& from, const QByteArray& to);
    bool matchesLocked(const Registration& reg, std::uint32_t event, const QByteArray& path1, bool folderItself) const;
    // Posts `report` to every registration that wants it.
    void deliverLocked(const ChangeReportPtr& report, const QByteArray& path1, bool folderItself);
    // Posts `report` to the registrations without a folder that want its kind.
    void deliverToFolderlessLocked(const ChangeReportPtr& report);

    void watchLoop(int ifd, int wfd);
    void handleBatch(const std::vector<RawChange>& batch);
    // Reports what a folder that just appeared below a recursive watch
    // already holds (see scannedPaths).
    void reportScanned(const QByteArray& folder, std::vector<PlannedReport>& found);
    void handleVolumes(const MountTable& now);
    void deliver(std::uint32_t event, const QByteArray& path1, const QByteArray& path2, bool isFolder,
                 bool folderItself, qint64 value = 0);

    MountTable volumes;

    // Folders on slow volumes are also read again now and then (other
    // machines' changes raise no inotify event): one poller per volume.
    std::map<QByteArray, std::unique_ptr<FolderPoller>> pollers;  // volume -> poller
    std::map<unsigned, QByteArray> polledVolume;                     // registration -> volume
    std::chrono::milliseconds pollInterval{2000};
    void pollIfSlowLocked(unsigned id, const QByteArray& root);
    // The poller to destroy outside the lock, when the registration was its last.
    std::unique_ptr<FolderPoller> stopPollingLocked(unsigned id);

    // Watcher thread only. A folder made below a recursive watch may be
    // filled before its own watch exists (mkdir d && touch d/f), so once the
    // watch is added the folder is read and its entries reported. Entries
    // made between the watch and the read also have their own events, which
    // are all queued by the time the read ends: they arrive in the next
    // batch at the latest, and these paths keep them from being reported
    // twice.
    QSet<QByteArray> scannedPaths;
};

}  // namespace platform
