#pragma once

#include "platform/fileops/Trash.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The last known entries of the trash folders on slow volumes (network and
// FUSE mounts, folders named in VANTREL_SLOW_VOLUMES). The Trash shows
// them beside the local trash folders without asking a server anything on
// the caller's thread: each volume's trash is read in the background on
// that volume's own threads (VolumeWorkers), through a child process
// (SlowTrashRead_p.h), at most once every kRereadMs, and a read that brings a change tells the shown Trash views
// through the change service. A volume whose server stopped answering keeps
// its last known entries and holds up nothing else: its read simply never
// ends, and no second one is started behind it.
//
// Threads: any thread; only the background reads touch a file system.
// Failures: a trash folder that cannot be read contributes no entries; an
// entry whose facts cannot be read is listed without them.
namespace platform {

struct SlowTrashEntry {
    QByteArray entryPath;  // ".../files/NAME"
    // The info file's text as read, and what its relative paths are
    // relative to. It is parsed by whoever asks (info()): parsing a date
    // consults the time zone, which is no work for the volume's threads.
    QByteArray infoText;
    QByteArray topDir;
    bool isFolder = false;
    qint64 size = -1;      // files only; -1 when unknown or a folder

    TrashEntryInfo info() const { return parseTrashInfo(infoText, topDir); }
    bool operator==(const SlowTrashEntry& other) const
    {
        return entryPath == other.entryPath && infoText == other.infoText && topDir == other.topDir
               && isFolder == other.isFolder && size == other.size;
    }
};

class SlowVolumeTrash {
public:
    static constexpr int kRereadMs = 2000;

    // The one cache of the process; never destroyed, for reads stuck on a
    // dead server may still come back to it while the program ends.
    static SlowVolumeTrash& instance();

    // The entries last read on the slow volumes mounted now, and a new read
    // of every such volume whose last read ended kRereadMs ago or more and
    // that has none running.
    std::vector<SlowTrashEntry> entries();
    // What the last read saw of one entry; false when it saw none.
    bool find(const QByteArray& entryPath, SlowTrashEntry& result) const;
    // An entry restored or deleted for good by this program: gone from the
    // known entries at once (its volume may not be read again for a while),
    // and the Trash views are told.
    void forget(const QByteArray& entryPath);

    // Tests: the time between reads of one volume; a hook run on the
    // volume's thread before each read (it may hold the read, as a dead
    // server would); forgetting everything known, also reads still running.
    void setRereadInterval(int milliseconds);
    void setReadHook(std::function<void(const QString& volume)> hook);
    // Tests: only volumes the filter passes are read and listed (this
    // machine's own slow mounts stay out of a test's Trash).
    void setVolumeFilter(std::function<bool(const QString& volume)> filter);
    void reset();

private:
    SlowVolumeTrash();
    struct State;
    void read(const SlowTrashVolume& volume, quint64 generation);
    std::shared_ptr<State> d;
};

}  // namespace platform
