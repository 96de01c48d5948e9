#pragma once

// Inside of the change service: shared between its registration side
// (ChangeService.cpp) and its watcher thread (ChangeServiceWatcher.cpp).

#include "platform/base/CrossThreadRelay.h"
#include "platform/changes/ChangeService.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QObject>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// One event as read from inotify, with the watched folder's path resolved.
struct RawChange {
    QByteArray dir;   // the watched folder
    QByteArray name;  // empty for events on the folder itself
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    int wd = -1;
};

// A change in the shell's terms, before identifier lists are made.
struct PlannedReport {
    std::uint32_t event = 0;
    QByteArray path1, path2;
    bool isFolder = false;
};

// Turns one batch of inotify events into shell reports: a rename pair
// becomes one rename, a create followed by writes stays one create, repeated
// updates of one item become one. Pure, so it is tested on its own.
std::vector<PlannedReport> planReports(const std::vector<RawChange>& batch);

class ChangeService::Impl {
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

    ~Impl();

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

    void watchLoop(int ifd, int wfd);
    void handleBatch(const std::vector<RawChange>& batch);
    // Reports what a folder that just appeared below a recursive watch
    // already holds (see scannedPaths).
    void reportScanned(const QByteArray& folder, std::vector<PlannedReport>& found);
    void handleVolumes(const MountTable& now);
    void deliver(std::uint32_t event, const QByteArray& path1, const QByteArray& path2, bool isFolder,
                 bool folderItself, qint64 value = 0);

    MountTable volumes;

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
