#pragma once

#include "work/pool/WorkItem.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace work {

// The total size, file count and folder count of a file or a folder tree.
// Reparse points are symbolic links here. The owner sets OnFinished, reads
// the totals there and ignores a cancelled item (its totals are partial).
//
// The walk opens each folder relative to its parent (openat), so trees
// deeper than PATH_MAX work; it never enters a folder it is already inside
// (device and inode of every ancestor are remembered), so link loops end;
// it skips what it cannot read and never opens anything but folders, so
// FIFOs and devices are only counted.
class TZavFolderSizeWorkItem : public TBasicWorkItem {
public:
    TZavFolderSizeWorkItem(const QString& rootPath, bool followReparsePoints, bool recursive);

    void Run() override;

    // The owner multiplies the results by it (+1 or -1).
    int Factor() const { return m_factor; }
    void SetFactor(int factor) { m_factor = factor; }
    const QString& RootPath() const { return m_rootPath; }
    // Read on delivery, after Run.
    std::int64_t Size() const { return m_size; }
    std::int32_t FileCount() const { return m_fileCount; }
    std::int32_t FolderCount() const { return m_folderCount; }
    // What the walk has counted so far, for a window that shows the
    // totals growing; any thread, while it runs. After Run it equals the
    // totals.
    struct Counted {
        std::int64_t size = 0;
        std::int32_t files = 0;
        std::int32_t folders = 0;
    };
    Counted Progress() const;
    bool Recursive() const { return m_recursive; }
    bool FollowReparsePoints() const { return m_followReparsePoints; }

private:
    class Walk;
    void Publish();

    int m_factor = 1;
    QString m_rootPath;
    std::int64_t m_size = 0;
    std::int32_t m_fileCount = 0;
    std::int32_t m_folderCount = 0;
    bool m_recursive;
    bool m_followReparsePoints;
    std::atomic<std::int64_t> m_countedSize{0};
    std::atomic<std::int32_t> m_countedFiles{0};
    std::atomic<std::int32_t> m_countedFolders{0};
};

// The target of a symbolic link as an absolute path (a relative target is
// taken from the link's folder); empty when `path` is no link or cannot be
// read.
QString ReparseTarget(const QString& path);

}  // namespace work
