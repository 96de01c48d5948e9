#pragma once

#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/namespace/ShellFolder.h"
#include "shell/IdList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one way a view learns what a folder holds. A view asks for a folder
// and gets its items (identifier lists relative to the folder) in listing
// order, in batches, followed by one `done` with the listing's error (0
// when it read to the end).
//
// The lister alone decides how a folder is read: a folder on a local volume
// is read at once, inside List, and its items and `done` arrive before List
// returns; its items carry no stat facts, which a view asks for the items it
// draws (a stat per item would double the time a large folder takes). A
// folder on a slow volume (a network or FUSE file system, or a local volume
// whose first reply was slow) is read on a thread of its volume, every item
// with its stat facts, and its items arrive later through the caller's event
// loop, so the window never waits on a server. The answer depends on the
// volume only, never on the calling thread.
//
// A search folder (platform/folders/SearchFolder.h) is always read on a
// worker, since a search walks a whole tree: on its scope's slow volume's
// threads, or on a lane of its own for a local scope. Its files arrive as
// they are found, each with its facts, and what could not be read is told
// through `unreadable`. A search is never shared: each asks anew.
//
// Views that show the same folder share one reading: a view that asks for
// a folder another view (the panel's hidden tree and its list, a second
// panel) is reading or has read gets that reading's items without the
// folder being read again; a view that asks for fewer kinds of items (the
// tree's folders) gets just those from a reading of every kind. A finished
// local reading is shared until the folder reports a change; after a change
// a view asks with Fresh to read the folder anew for its merge.
//
// Threads: made, used and destroyed on one thread with an event loop, where
// the handlers run. Cancel or destruction stops the handlers at once, also
// from inside a handler; a worker stuck in the kernel is left behind and
// what it finds later is dropped.
namespace platform {
struct SearchSpec;
}

namespace shell {

class FolderLister {
public:
    using Batch = std::vector<platform::IdListPtr>;
    struct Handlers {
        std::function<void(Batch&)> items;
        std::function<void(int error)> done;
        // A lister that joined another view's reading hears here when the
        // folder changed after that reading: the view's own watch, made
        // after it joined, may have come too late to report it.
        std::function<void()> outdated;
        // A search's folders and documents that could not be read so far:
        // how many, and the first few of them.
        std::function<void(int count, const QStringList& first)> unreadable;
    };
    enum class Reading { Shared, Fresh };
    // Folders, other objects and hidden ones: hiding is the views' business.
    static constexpr std::uint32_t kEverything =
        platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;

    // The slow volume holding `path` (its mount point), or empty when the
    // path lies on a local volume. No file-system access: safe on the
    // window's thread.
    static QString SlowVolumeOf(const QString& path);
    static QString SlowVolumeOf(PCItemIDList absolute);
    static bool IsSlow(PCItemIDList absolute) { return !SlowVolumeOf(absolute).isEmpty(); }
    static bool IsSlow(const QString& path) { return !SlowVolumeOf(path).isEmpty(); }
    // The lane local searches run on (platform::VolumeWorkers).
    static QString LocalSearchLane() { return QStringLiteral("local search"); }

    FolderLister() = default;
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // Lists `folder` (absolute) with the enumeration flags `flags`
    // (SHCONTF_*). Ends what this lister
    // listed before. The handlers may run before this returns.
    void List(PCItemIDList folder, std::uint32_t flags, Handlers handlers, Reading reading = Reading::Shared);
    // Stops the handlers; the reading goes on only for other views.
    void Cancel();
    // The view's order of every item of a finished reading (as it sorted
    // them): views that join the reading later get the items in this
    // order, which spares them most of their own sort when they sort
    // alike. Ignored unless it names as many items as were read.
    void KeepOrder(const std::vector<PCItemIDList>& inOrder);

    bool Active() const { return m_share != nullptr; }
    // Whether the reading has ended (this lister's `done` has run).
    bool Finished() const;
    // Whether the folder is read in the background (its volume is slow).
    bool Slow() const { return !m_volume.isEmpty(); }
    const QString& Volume() const { return m_volume; }

    struct Share;

private:
    friend struct Share;
    void deliver(Batch& batch);
    void finish(int error);
    void search(const std::shared_ptr<Share>& share, const platform::SearchSpec& spec, std::uint32_t flags);

    std::shared_ptr<Share> m_share;
    Handlers m_handlers;
    std::uint32_t m_flags = 0;
    QString m_volume;
    bool m_finished = false;
    bool m_joined = false;
};

// IDListFromPath for a path that names a folder to be shown. A caller that
// asks for answers from memory gets a folder on a slow volume taken at its
// word, without a look at the volume (whose listing, on a worker, finds out
// whether the folder is there).
PItemIDList FolderIDListFromPath(const QString& path, platform::SlowVolumeAnswers answers, int* error = nullptr);

}  // namespace shell
