// The trash folders of slow volumes, read in the background and kept.
#include "platform/fileops/SlowVolumeTrash.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/SlowTrashRead_p.h"
#include "platform/posix/VolumeWorkers.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace platform {

namespace {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct SlowVolumeTrash::State {
    struct Volume {
        std::vector<SlowTrashEntry> entries;
        bool reading = false;
        qint64 lastEnded = -1;  // steady milliseconds; -1: never read
    };

    mutable std::mutex lock;
    QHash<QString, Volume> volumes;
    QHash<QByteArray, SlowTrashEntry> byPath;  // every volume's entries
    // Reads started before a reset() bring nothing back.
    quint64 generation = 0;
    int interval = kRereadMs;
    std::function<void(const QString&)> hook;
    std::function<bool(const QString&)> filter;

    void indexLocked()
    {
        byPath.clear();
        for (const Volume& volume : volumes)
            for (const SlowTrashEntry& entry : volume.entries)
                byPath.insert(entry.entryPath, entry);
    }
};

SlowVolumeTrash::SlowVolumeTrash() : d(std::make_shared<State>()) {}

SlowVolumeTrash& SlowVolumeTrash::instance()
{
    static SlowVolumeTrash* cache = new SlowVolumeTrash;
    return *cache;
}

std::vector<SlowTrashEntry> SlowVolumeTrash::entries()
{
    const QList<SlowTrashVolume> volumes = slowTrashVolumes();
    std::vector<SlowTrashEntry> known;
    std::vector<SlowTrashVolume> due;
    quint64 generation = 0;
    {
        std::lock_guard guard(d->lock);
        const qint64 now = steadyMilliseconds();
        for (const SlowTrashVolume& volume : volumes) {
            if (d->filter && !d->filter(volume.volume))
                continue;
            State::Volume& state = d->volumes[volume.volume];
            known.insert(known.end(), state.entries.begin(), state.entries.end());
            if (!state.reading && (state.lastEnded < 0 || now - state.lastEnded >= d->interval)) {
                state.reading = true;
                due.push_back(volume);
            }
        }
        generation = d->generation;
    }
    for (const SlowTrashVolume& volume : due)
        VolumeWorkers::post(volume.volume, [this, volume, generation] { read(volume, generation); });
    return known;
}

void SlowVolumeTrash::read(const SlowTrashVolume& volume, quint64 generation)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard guard(d->lock);
        hook = d->hook;
    }
    if (hook)
        hook(volume.volume);
    std::vector<SlowTrashEntry> found;
    const bool whole = trash::readSlowTrashFolders(volume, found);
    bool changed = false;
    {
        std::lock_guard guard(d->lock);
        if (generation != d->generation)
            return;
        State::Volume& state = d->volumes[volume.volume];
        // A read that was cut short keeps what was known.
        if (!whole)
            found = state.entries;
        changed = state.entries != found;
        state.entries = std::move(found);
        state.reading = false;
        state.lastEnded = steadyMilliseconds();
        if (changed)
            d->indexLocked();
    }
    if (changed)
        ChangeService::instance().announceTrashUpdate();
}

bool SlowVolumeTrash::find(const QByteArray& entryPath, SlowTrashEntry& result) const
{
    std::lock_guard guard(d->lock);
    const auto it = d->byPath.constFind(entryPath);
    if (it == d->byPath.constEnd())
        return false;
    result = *it;
    return true;
}

void SlowVolumeTrash::forget(const QByteArray& entryPath)
{
    bool removed = false;
    {
        std::lock_guard guard(d->lock);
        for (State::Volume& volume : d->volumes) {
            const auto it = std::find_if(volume.entries.begin(), volume.entries.end(),
                                         [&](const SlowTrashEntry& e) { return e.entryPath == entryPath; });
            if (it != volume.entries.end()) {
                volume.entries.erase(it);
                removed = true;
            }
        }
        if (removed)
            d->byPath.remove(entryPath);
    }
    if (removed)
        ChangeService::instance().announceTrashUpdate();
}

void SlowVolumeTrash::setRereadInterval(int milliseconds)
{
    std::lock_guard guard(d->lock);
    d->interval = milliseconds;
}

void SlowVolumeTrash::setReadHook(std::function<void(const QString& volume)> hook)
{
    std::lock_guard guard(d->lock);
    d->hook = std::move(hook);
}

void SlowVolumeTrash::setVolumeFilter(std::function<bool(const QString& volume)> filter)
{
    std::lock_guard guard(d->lock);
    d->filter = std::move(filter);
}

void SlowVolumeTrash::reset()
{
    std::lock_guard guard(d->lock);
    ++d->generation;
    d->filter = {};
    d->volumes.clear();
    d->byPath.clear();
    d->interval = kRereadMs;
}

}  // namespace platform
