/*
 * Each poller runs one detached thread that copies the watch map under the lock, reads each
 * distinct folder with the lock released, and compares the new listing with the one kept from the
 * previous pass. The poller and its thread share one reference-counted state, so the destructor
 * only sets stop, wakes the thread and waits a bounded time. Only the thread touches the listings.
 * Folders no longer watched drop out because each pass keeps only the listings it read, or failed
 * to read but already had.
 */
#include "platform/changes/FolderPoller_p.h"

#include "platform/changes/ChangeReport.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/PosixPath.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// How long a poller that goes waits for its thread before leaving it.
constexpr std::chrono::milliseconds kJoinWait(200);

// Fills `listing` with name -> inode and kind, and returns false when the folder cannot be opened
// or a read fails midway. The listing is cleared only after the open succeeds, so a folder that
// cannot be opened leaves the caller's listing as it was.
bool readListing(const QByteArray& folder, FolderPoller::Listing& listing)
{
    DirectoryReader reader(folder);
    if (reader.error() != 0)
        return false;
    listing.clear();
    while (const DirectoryEntry* entry = reader.next()) {
        bool isFolder = entry->type == DT_DIR;
        // When the file system gives no type, fstatat decides without following links, so a
        // symbolic link to a folder is never counted as a folder, here or when the type is DT_LNK.
        if (entry->type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(reader.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        listing[entry->nameBytes()] = {entry->inode, isFolder};
    }
    return reader.error() == 0;
}

}  // namespace

struct FolderPoller::Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    // Several ids may map to one folder; the thread still reads it only once per pass.
    std::map<unsigned, QByteArray> folders;  // watch id -> folder
    bool stop = false;
    bool done = false;
    Deliver deliver;
    std::chrono::milliseconds interval;
};

FolderPoller::FolderPoller(Deliver deliver, std::chrono::milliseconds interval) : m_shared(std::make_shared<Shared>())
{
    m_shared->deliver = std::move(deliver);
    m_shared->interval = interval;
    // The thread holds the shared state, so it may outlive the poller.
    std::thread([shared = m_shared] {
        // Belongs to the thread alone: the last good listing of each folder, keyed by its path.
        std::map<QByteArray, Listing> listings;
        std::unique_lock<std::mutex> guard(shared->lock);
        while (!shared->stop) {
            // Copied so that no lock is held during a slow read, and addFolder and removeFolder
            // never wait on the network.
            std::map<unsigned, QByteArray> folders = shared->folders;
            guard.unlock();
            std::map<QByteArray, Listing> next;
            for (const auto& [id, folder] : folders) {
                if (next.count(folder))
                    continue;
                Listing now;
                auto previous = listings.find(folder);
                if (!readListing(folder, now)) {
                    // Unreadable this time: keep what was known.
                    if (previous != listings.end())
                        next[folder] = std::move(previous->second);
                    continue;
                }
                // Checked after each read, which may have taken long. A stop seen here ends the
                // pass, and the outer loop then exits, because the wait's predicate is already
                // true.
                std::unique_lock<std::mutex> check(shared->lock);
                if (shared->stop)
                    break;
                check.unlock();
                if (previous != listings.end())
                    compare(folder, previous->second, now, shared->deliver);
                else
                    // Changes are found against this first listing only: one
                    // made between a watcher's own reading and this moment
                    // would never be reported, so the watchers read the
                    // folder once more now.
                    shared->deliver(shcne::UPDATEDIR, folder, {}, true);
                next[folder] = std::move(now);
            }
            // Replacing the map drops the listings of folders no longer watched. A folder added
            // again later starts over with an update of itself.
            listings = std::move(next);
            guard.lock();
            // Sleeps for the interval and returns early only when stop is set.
            shared->wake.wait_for(guard, shared->interval, [&] { return shared->stop; });
        }
        // Set while the lock is still held, which is what the destructor's wait relies on.
        shared->done = true;
        shared->finished.notify_all();
    }).detach();
}

// The wait is bounded by kJoinWait. A thread that has not finished by then keeps the shared state
// alive through its own reference.
FolderPoller::~FolderPoller()
{
    std::unique_lock<std::mutex> guard(m_shared->lock);
    m_shared->stop = true;
    m_shared->wake.notify_all();
    // A thread blocked in a read on a dead server is left to end by itself.
    m_shared->finished.wait_for(guard, kJoinWait, [&] { return m_shared->done; });
}

void FolderPoller::addFolder(unsigned id, const QByteArray& folder)
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->folders[id] = folder;
    m_shared->wake.notify_all();
}

void FolderPoller::removeFolder(unsigned id)
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->folders.erase(id);
}

bool FolderPoller::empty() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->folders.empty();
}

// Renames and creates are reported in the new listing's name order, then deletes in the old
// listing's order. Before {a: inode 5, file} and after {b: inode 5, file} give one RENAMEITEM a ->
// b. If b were a folder, the result would be MKDIR b and then DELETE a. An inode of 0 never pairs.
void FolderPoller::compare(const QByteArray& folder, const Listing& before, const Listing& after,
                           const Deliver& deliver)
{
    std::map<unsigned long long, QByteArray> goneByInode;
    std::vector<QByteArray> gone;
    for (const auto& [name, entry] : before) {
        if (after.count(name))
            continue;
        gone.push_back(name);
        if (entry.inode != 0)
            goneByInode[entry.inode] = name;
    }
    for (const auto& [name, entry] : after) {
        if (before.count(name))
            continue;
        auto renamed = entry.inode != 0 ? goneByInode.find(entry.inode) : goneByInode.end();
        if (renamed != goneByInode.end() && before.at(renamed->second).isFolder == entry.isFolder) {
            deliver(entry.isFolder ? shcne::RENAMEFOLDER : shcne::RENAMEITEM, posix::joinPath(folder, renamed->second),
                    posix::joinPath(folder, name), entry.isFolder);
            // The name is removed from both lists so the old name is neither reported as deleted
            // nor paired a second time.
            gone.erase(std::find(gone.begin(), gone.end(), renamed->second));
            goneByInode.erase(renamed);
            continue;
        }
        deliver(entry.isFolder ? shcne::MKDIR : shcne::CREATE, posix::joinPath(folder, name), {}, entry.isFolder);
    }
    for (const QByteArray& name : gone) {
        const bool isFolder = before.at(name).isFolder;
        deliver(isFolder ? shcne::RMDIR : shcne::DELETE, posix::joinPath(folder, name), {}, isFolder);
    }
}

}  // namespace platform
