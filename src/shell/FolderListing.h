#pragma once

#include "platform/namespace/ItemIdList.h"
#include "shell/IdList.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Lists a folder away from the user-interface thread, for folders on slow
// (network or FUSE) volumes whose calls may wait on a server: the folder is
// bound and enumerated on a thread of its volume (platform::VolumeWorkers),
// every item with its stat facts, and the items reach the receiver's thread
// in batches, in listing order, followed by one `done` with the listing's
// error (0 when it read to the end).
// Threads: made, cancelled and destroyed on one thread with an event loop
// (the receiver's), where the handlers run. Cancel or destruction stops the
// handlers at once, also from inside a handler; a worker stuck in the kernel is left behind and what it
// finds later is dropped.
namespace shell {

class FolderListing {
public:
    using Batch = std::vector<platform::IdListPtr>;
    struct Handlers {
        std::function<void(Batch&)> items;
        std::function<void(int error)> done;
    };

    // The slow volume holding the folder `absolute` (its mount point), or
    // empty when the folder lies on a local volume or is no directory. No
    // file-system access.
    static QString SlowVolumeOf(PCItemIDList absolute);

    FolderListing(PCItemIDList absolute, const QString& volume, Handlers handlers);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    void Cancel();
    bool Finished() const;
    const QString& Volume() const { return m_volume; }

    struct State;

private:
    std::shared_ptr<State> m_state;
    QString m_volume;
};

}  // namespace shell
