#pragma once

// Internal to the change service: following folders on a network volume.
// inotify hears only what this machine does, so a watched folder on such a
// volume is also read again every couple of seconds and compared with its
// last listing; creates, deletes and renames found that way go out through
// the same delivery as the kernel's reports. A folder's first listing is
// reported as an update of the folder itself: what changed between a
// watcher's own reading and that listing is found by reading it again.
//
// Threads: one poller (one thread) per slow volume, so a server that stops
// answering holds up only its own folders. Folders are added and removed
// from any thread. A poller whose thread is stuck in the kernel is cut
// loose when it goes: its thread ends whenever the call returns and
// delivers nothing more. Failures: a folder that cannot be read is simply
// read again next time.

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class FolderPoller {
public:
    // Called on the poller's thread for each change found.
    using Deliver = std::function<void(std::uint32_t event, const QByteArray& path1, const QByteArray& path2,
                                       bool isFolder)>;

    FolderPoller(Deliver deliver, std::chrono::milliseconds interval);
    // Stops the thread; waits briefly for it and leaves it behind when it
    // does not come back (a read blocked on a dead server).
    ~FolderPoller();
    FolderPoller(const FolderPoller&) = delete;
    FolderPoller& operator=(const FolderPoller&) = delete;

    // `id` names the watch; the same folder may be watched several times.
    // Its first listing is read on the poller's thread and reports nothing.
    void addFolder(unsigned id, const QByteArray& folder);
    void removeFolder(unsigned id);
    bool empty() const;

    // Compares two listings of one folder (name -> inode and kind) and
    // reports the differences; a name gone and a name come with the same
    // non-zero inode is a rename.
    struct Entry {
        unsigned long long inode = 0;
        bool isFolder = false;
    };
    using Listing = std::map<QByteArray, Entry>;
    static void compare(const QByteArray& folder, const Listing& before, const Listing& after,
                        const Deliver& deliver);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace platform
