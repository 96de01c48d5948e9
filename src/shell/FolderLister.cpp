#include "shell/FolderLister.h"

#include "platform/base/CrossThreadRelay.h"
#include "platform/changes/ChangeService.h"
#include "platform/folders/DesktopFolder.h"
#include "platform/folders/SearchFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/namespace/ShellFolder.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/search/SearchWalk.h"
#include "shell/ShellState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>

namespace shell {

namespace {

// A batch from a slow volume goes out when it is this large or this old:
// the first items show at once on a slow server, and a fast one does not
// flood the window.
constexpr std::size_t kBatchItems = 512;
constexpr qint64 kBatchMs = 150;

using Batch = FolderLister::Batch;

// Reads `folder` to its end or until `cancelled`, handing out batches. The
// first entry's delay is noted for the volume, so a local volume that
// answers slowly (a disk spun down, a failing stick) is read in the
// background from then on.
int readFolder(PCItemIDList folder, std::uint32_t flags, const std::atomic<bool>& cancelled, std::size_t batchItems,
               qint64 batchMs, const std::function<void(Batch&)>& handOut)
{
    int error = 0;
    Batch batch;
    QElapsedTimer sinceStart;
    sinceStart.start();
    try {
        platform::RefPtr<platform::ShellFolder2> desktop = DesktopFolder ? DesktopFolder : platform::createDesktopFolder();
        platform::RefPtr<platform::ShellFolder> shellFolder;
        if (IDListCount(folder) == 0)
            shellFolder = desktop;
        else
            error = desktop->bindToObject(folder, shellFolder);
        if (!shellFolder)
            return error ? error : ENOENT;
        platform::RefPtr<platform::IdListEnumerator> enumerator;
        error = shellFolder->enumObjects(flags, enumerator);
        QElapsedTimer age;
        age.start();
        bool first = true;
        while (enumerator && !cancelled.load()) {
            platform::IdListPtr item = enumerator->next();
            if (std::exchange(first, false))
                platform::MountTable::noteFirstReply(PathFromIDList(folder), sinceStart.elapsed());
            if (!item)
                break;
            batch.push_back(std::move(item));
            if (batch.size() >= batchItems || age.elapsed() >= batchMs) {
                handOut(batch);
                batch.clear();
                age.restart();
            }
        }
    } catch (...) {
        error = error ? error : ENOENT;  // the folder could not be bound: it is gone
    }
    if (!batch.empty())
        handOut(batch);
    return error;
}

// The files a search finds go out when this many are held or the first
// was held this long; the very first goes at once, so the first result
// shows as soon as it is found.
constexpr std::size_t kSearchBatchItems = 256;
constexpr qint64 kSearchBatchMs = 100;
constexpr int kUnreadableNamed = 5;

constexpr std::uint32_t kKinds = FolderLister::kEverything;

// Whether a file item read with more kinds than `flags` ask for is one of
// them: the same test the folder's own enumeration makes.
bool wanted(PCItemIDList item, std::uint32_t flags)
{
    platform::FileItemView view;
    if (!platform::readFileItem(item, view))
        return true;
    if ((view.flags & platform::fileflag::Hidden) && !(flags & platform::SHCONTF_INCLUDEHIDDEN))
        return false;
    return (flags & (view.isFolder() ? platform::SHCONTF_FOLDERS : platform::SHCONTF_NONFOLDERS)) != 0;
}

// A lister's own copy of the lists kept in `kept` from byte `from` to byte
// `to`, of the kinds it asked for.
Batch copyFor(const std::vector<std::uint8_t>& kept, std::size_t from, std::size_t to, std::uint32_t flags,
              std::uint32_t readWith)
{
    const bool filter = (flags & kKinds) != (readWith & kKinds);
    Batch copy;
    for (std::size_t at = from; at < to;) {
        const auto* item = reinterpret_cast<PCItemIDList>(kept.data() + at);
        at += IDListSize(item);
        if (!filter || wanted(item, flags))
            copy.emplace_back(IDListClone(item));
    }
    return copy;
}

}  // namespace

// One reading of one folder, shared by every lister on this thread that
// asks for the same folder with the same flags while it is current.
struct FolderLister::Share : std::enable_shared_from_this<FolderLister::Share> {
    QString key;
    std::uint32_t flags = 0;  // what the folder was read with
    QString path;    // empty for a folder without a file-system path
    QString volume;  // the slow volume read on, empty when read at once
    // Everything read so far, for listers that join later: the lists one
    // after another in one block, which costs a copy of the bytes where a
    // list apiece would cost an allocation per item.
    std::vector<std::uint8_t> kept;
    std::size_t keptCount = 0;
    bool finished = false;
    int error = 0;
    bool stale = false;  // the folder changed since: not joined any more
    std::vector<FolderLister*> listers;
    int unreadable = 0;
    QStringList unreadableFirst;

    // The worker's side of a background reading.
    struct Background {
        std::atomic<bool> cancelled{false};
        platform::ClosableRelay relay;
    };
    std::shared_ptr<Background> background;

    QObject changeContext;
    unsigned watch = 0;

    ~Share();
    // A file-system folder read with every kind of item serves a view that
    // asks for fewer (the tree's folders from the list's reading).
    bool joinable(std::uint32_t wanted) const
    {
        if (stale || (finished && !volume.isEmpty()))
            return false;
        wanted &= kKinds;
        return wanted == (flags & kKinds) || (!path.isEmpty() && (wanted & ~flags) == 0);
    }
    bool has(FolderLister* lister) const
    {
        return std::find(listers.begin(), listers.end(), lister) != listers.end();
    }
    void append(Batch& batch);
    void note(int count, const QStringList& first);
    void end(int error);
    void watchForChanges();
    void forget();
};

namespace {

// The shares of this thread by folder and flags. Listers live on one
// thread, and a reading is handed to its listers through that thread's
// event loop, so shares are not passed between threads.
QHash<QString, std::weak_ptr<FolderLister::Share>>& shares()
{
    thread_local QHash<QString, std::weak_ptr<FolderLister::Share>> byKey;
    return byKey;
}

}  // namespace

FolderLister::Share::~Share()
{
    if (background) {
        background->cancelled.store(true);
        background->relay.close();
    }
    if (watch)
        platform::ChangeService::instance().deregister(watch);
    forget();
}

void FolderLister::Share::forget()
{
    auto& byKey = shares();
    auto found = byKey.find(key);
    if (found == byKey.end())
        return;
    std::shared_ptr<Share> current = found->lock();
    if (!current || current.get() == this)
        byKey.erase(found);
}

void FolderLister::Share::append(Batch& batch)
{
    // The batch is kept before anyone sees it, so that a lister joining
    // from inside a handler finds it too. The first lister that asked for
    // every kind read takes the originals; the others get copies of what
    // was kept.
    const std::size_t from = kept.size();
    std::size_t bytes = 0;
    for (const platform::IdListPtr& item : batch)
        bytes += IDListSize(item.get());
    if (kept.capacity() < from + bytes)
        kept.reserve(std::max(from + bytes, 2 * kept.capacity()));  // batch after batch: grows, not creeps
    for (const platform::IdListPtr& item : batch) {
        const auto* start = reinterpret_cast<const std::uint8_t*>(item.get());
        kept.insert(kept.end(), start, start + IDListSize(item.get()));
    }
    const std::size_t to = kept.size();
    keptCount += batch.size();
    bool given = false;
    const std::vector<FolderLister*> now = listers;
    for (FolderLister* lister : now) {
        if (!has(lister))
            continue;  // an earlier handler cancelled it
        if (!given && (lister->m_flags & kKinds) == (flags & kKinds)) {
            given = true;
            lister->deliver(batch);
            continue;
        }
        Batch copy = copyFor(kept, from, to, lister->m_flags, flags);
        lister->deliver(copy);
    }
}

void FolderLister::Share::note(int count, const QStringList& first)
{
    if (count == unreadable)
        return;
    unreadable = count;
    unreadableFirst = first;
    const std::vector<FolderLister*> now = listers;
    for (FolderLister* lister : now)
        if (has(lister) && lister->m_handlers.unreadable) {
            const auto told = lister->m_handlers.unreadable;
            told(count, first);
        }
}

void FolderLister::Share::end(int failure)
{
    finished = true;
    error = failure;
    if (background) {
        background->relay.close();
        background.reset();
    }
    if (error == 0)
        watchForChanges();
    else
        stale = true;  // an unreadable or vanished folder is asked again
    const std::vector<FolderLister*> now = listers;
    for (FolderLister* lister : now)
        if (has(lister))
            lister->finish(error);
}

void FolderLister::Share::watchForChanges()
{
    // Only a reading the folder's watch can vouch for is handed to views
    // that come later; a folder without a watch is read again for them.
    if (!volume.isEmpty() || path.isEmpty() || !QCoreApplication::instance()) {
        stale = true;
        return;
    }
    watch = platform::ChangeService::instance().registerWatch(
        &changeContext, path, false, platform::shcne::ALLEVENTS, [this](const platform::ChangeReportPtr&) {
            const std::shared_ptr<Share> keep = shared_from_this();  // a handler may let the last lister go
            stale = true;
            forget();
            if (watch)
                platform::ChangeService::instance().deregister(std::exchange(watch, 0));
            const std::vector<FolderLister*> now = listers;
            for (FolderLister* lister : now)
                if (has(lister) && lister->m_joined && lister->m_handlers.outdated) {
                    const std::function<void()> outdated = lister->m_handlers.outdated;
                    outdated();
                }
        });
    if (!watch)
        stale = true;
}

QString FolderLister::SlowVolumeOf(const QString& path)
{
    return path.isEmpty() ? QString() : platform::MountTable::slowVolumeOf(path);
}

PItemIDList FolderIDListFromPath(const QString& path, platform::SlowVolumeAnswers answers, int* error)
{
    if (answers == platform::SlowVolumeAnswers::FromMemory && path.startsWith(QLatin1Char('/'))
        && FolderLister::IsSlow(path)) {
        platform::IdListPtr made;
        const int failure = platform::folderIdListFromPath(platform::encodeFileName(path), made);
        if (error)
            *error = failure;
        return made.release();
    }
    return IDListFromPath(path, error);
}

QString FolderLister::SlowVolumeOf(PCItemIDList absolute)
{
    platform::SearchSpec search;
    if (platform::SearchFolder::specOf(absolute, search))
        return SlowVolumeOf(platform::decodeFileName(search.scope));
    return SlowVolumeOf(PathFromIDList(absolute));
}

FolderLister::~FolderLister() { Cancel(); }

void FolderLister::Cancel()
{
    std::shared_ptr<Share> share = std::move(m_share);
    m_share.reset();
    m_handlers = {};
    if (!share)
        return;
    auto& listers = share->listers;
    listers.erase(std::remove(listers.begin(), listers.end(), this), listers.end());
    // The last lister to leave ends a background reading nobody waits for.
}

bool FolderLister::Finished() const { return m_finished; }

void FolderLister::KeepOrder(const std::vector<PCItemIDList>& inOrder)
{
    Share* share = m_share.get();
    // Only an order of every item read can stand for the reading: a view
    // that left items out (hidden ones, refused ones) keeps its order.
    if (!share || share->stale || !share->finished || inOrder.size() != share->keptCount)
        return;
    std::vector<std::uint8_t> ordered;
    ordered.reserve(share->kept.size());
    for (PCItemIDList item : inOrder) {
        if (!item)
            return;
        const auto* start = reinterpret_cast<const std::uint8_t*>(item);
        ordered.insert(ordered.end(), start, start + IDListSize(item));
    }
    if (ordered.size() == share->kept.size())
        share->kept.swap(ordered);
}

// The handler runs from a copy: it may cancel or list again, which
// replaces the lister's own handlers while they run.
void FolderLister::deliver(Batch& batch)
{
    if (!m_handlers.items || batch.empty())
        return;
    const std::function<void(Batch&)> items = m_handlers.items;
    items(batch);
}

void FolderLister::finish(int error)
{
    m_finished = true;
    if (!m_handlers.done)
        return;
    const std::function<void(int)> done = m_handlers.done;
    done(error);
}

void FolderLister::List(PCItemIDList folder, std::uint32_t flags, Handlers handlers, Reading reading)
{
    Cancel();
    m_finished = false;
    m_joined = false;
    m_handlers = std::move(handlers);
    platform::SearchSpec search;
    const bool searching = platform::SearchFolder::specOf(folder, search);
    const QString path = PathFromIDList(folder);
    m_volume = searching ? SlowVolumeOf(folder) : SlowVolumeOf(path);
    m_flags = flags;
    QString key = path;
    if (path.isEmpty()) {
        // Virtual folders are told apart by their identifier lists, and only
        // share a reading made with the same flags.
        const QByteArray bytes(reinterpret_cast<const char*>(folder), int(IDListSize(folder)));
        key = QString::number(flags, 16) + QLatin1String(":id:") + QString::fromLatin1(bytes.toHex());
    }

    auto& byKey = shares();
    std::shared_ptr<Share> share = reading == Reading::Shared ? byKey.value(key).lock() : nullptr;
    if (share && share->joinable(flags)) {
        m_joined = true;
        m_share = share;
        share->listers.push_back(this);
        Batch copy = copyFor(share->kept, 0, share->kept.size(), flags, share->flags);
        deliver(copy);
        if (share->finished && share->has(this))
            finish(share->error);
        return;
    }
    if (share)
        share->stale = true;  // a fresher reading takes its place

    share = std::make_shared<Share>();
    share->key = key;
    share->flags = flags;
    share->path = path;
    share->volume = m_volume;
    share->listers.push_back(this);
    m_share = share;
    byKey.insert(key, share);

    if (searching) {
        share->stale = true;  // a search asked again is searched again
        this->search(share, search, flags);
        return;
    }
    if (m_volume.isEmpty()) {
        // A local folder is read at once: it answers in the time a view
        // takes to draw, and reading it here spares a thread hop per batch.
        const std::atomic<bool> never{false};
        std::shared_ptr<Share> keep = share;
        const int error = readFolder(folder, flags, never, std::numeric_limits<std::size_t>::max(),
                                     std::numeric_limits<qint64>::max(), [&keep](Batch& batch) { keep->append(batch); });
        keep->end(error);
        return;
    }

    auto background = std::make_shared<Share::Background>();
    share->background = background;
    std::weak_ptr<Share> weak = share;
    auto idList = std::shared_ptr<platform::ItemIdList>(IDListClone(folder), IDListFree);
    // Runs on this thread through its event loop; nothing once cancelled.
    auto handOver = [background, weak](std::shared_ptr<Batch> batch, bool last, int error) {
        background->relay.post([background, weak, batch, last, error] {
            std::shared_ptr<Share> share = weak.lock();
            if (!share || background->cancelled.load() || share->finished)
                return;
            if (!batch->empty())
                share->append(*batch);
            if (last && !background->cancelled.load())
                share->end(error);
        });
    };
    platform::VolumeWorkers::post(m_volume, [background, idList, flags, handOver] {
        // The stat facts come with the reading: a view must never ask a
        // slow volume for them later, on the window's thread.
        const int error = readFolder(idList.get(), flags | platform::SHCONTF_WITHFACTS, background->cancelled, kBatchItems, kBatchMs,
                                     [&handOver](Batch& batch) {
                                         handOver(std::make_shared<Batch>(std::move(batch)), false, 0);
                                     });
        if (!background->cancelled.load())
            handOver(std::make_shared<Batch>(), true, error);
    });
}

void FolderLister::search(const std::shared_ptr<Share>& share, const platform::SearchSpec& spec, std::uint32_t flags)
{
    auto background = std::make_shared<Share::Background>();
    share->background = background;
    std::weak_ptr<Share> weak = share;
    auto handOver = [background, weak](std::shared_ptr<Batch> batch, int unreadable, QStringList first, bool last) {
        background->relay.post([background, weak, batch, unreadable, first, last] {
            std::shared_ptr<Share> share = weak.lock();
            if (!share || background->cancelled.load() || share->finished)
                return;
            if (!batch->empty())
                share->append(*batch);
            if (!background->cancelled.load() && share->background == background)
                share->note(unreadable, first);
            if (last && !background->cancelled.load() && share->background == background)
                share->end(0);
        });
    };
    const QString lane = m_volume.isEmpty() ? LocalSearchLane() : m_volume;
    platform::VolumeWorkers::post(lane, [background, spec, flags, handOver] {
        auto batch = std::make_shared<Batch>();
        int unreadable = 0, told = 0;
        QStringList first;
        QElapsedTimer age;
        bool anyOut = false;
        auto flush = [&](bool last) {
            if (batch->empty() && unreadable == told && !last)
                return;
            handOver(std::exchange(batch, std::make_shared<Batch>()), unreadable, first, last);
            told = unreadable;
            age.invalidate();
        };
        auto due = [&] { return !anyOut || batch->size() >= kSearchBatchItems || (age.isValid() && age.elapsed() >= kSearchBatchMs); };
        platform::SearchEvents events;
        events.found = [&](platform::FoundFile& found) {
            if ((flags & (found.isFolder() ? platform::SHCONTF_FOLDERS : platform::SHCONTF_NONFOLDERS)) == 0)
                return;
            platform::IdListPtr item = platform::makeFoundItem(found);
            if (!item)
                return;
            batch->push_back(std::move(item));
            if (!age.isValid())
                age.start();
            if (due()) {
                anyOut = true;
                flush(false);
            }
        };
        events.unreadable = [&](const QByteArray& path, int) {
            if (unreadable++ < kUnreadableNamed)
                first.append(platform::decodeFileName(path));
        };
        events.walked = [&] {
            if ((!batch->empty() && age.isValid() && age.elapsed() >= kSearchBatchMs) || unreadable != told)
                flush(false);
        };
        platform::walkSearch(spec, background->cancelled, events);
        if (!background->cancelled.load())
            flush(true);
    });
}

}  // namespace shell
