#pragma once

#include "platform/fileops/FileOperationEngine.h"

#include <QStringList>

// What a file operation changed, told to the change service (SHChangeNotify
// after SHFileOperation), so that views update also where the kernel's
// watches do not reach. Made before the operation runs: a source that is
// gone afterwards can no longer say whether it was a folder. Any thread;
// it only reads facts and announces, and a fact it cannot read counts as
// "not a folder" or "gone".
//
//   copy, move   CREATE or MKDIR for every top-level object made
//   move, delete DELETE or RMDIR for every source that is gone
//   rename       RENAMEITEM or RENAMEFOLDER from the source to the new name
//   take back    for every step done, its old place gone and its new one made
namespace platform {

class FileOperationAnnouncement {
public:
    explicit FileOperationAnnouncement(const FileOperationRequest& request);

    // Announces what `result` says the operation did.
    void announce(const FileOperationResult& result) const;

private:
    FileOperationKind m_kind;
    bool m_takeBack = false;
    QStringList m_sources;
    QStringList m_sourceFolders;
};

}  // namespace platform
