/*
 * Folds one batch of inotify events, in order, into shell reports: each event either appends a
 * report or merges with or cancels one already planned for the same path. Rename halves are paired
 * by cookie, a file deleted and made again becomes an update, and an item made and removed within
 * the batch leaves no report.
 */
#include "platform/changes/ChangePlanner_p.h"

#include "platform/changes/ChangeReport.h"
#include "platform/posix/PosixPath.h"

#include <sys/inotify.h>

namespace platform {

std::vector<PlannedReport> planReports(const std::vector<RawChange>& batch)
{
    std::vector<PlannedReport> out;
    // Marks IN_MOVED_TO events already turned into a rename by their IN_MOVED_FROM, so they make
    // no create of their own.
    std::vector<bool> consumed(batch.size(), false);
    // Index of the latest planned report of this kind whose first path is `path`, or -1.
    auto find = [&](std::uint32_t event, const QByteArray& path) -> int {
        for (int i = int(out.size()) - 1; i >= 0; --i)
            if (out[std::size_t(i)].path1 == path && out[std::size_t(i)].event == event)
                return i;
        return -1;
    };
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (consumed[i])
            continue;
        const RawChange& raw = batch[i];
        // The kernel dropped events: a pathless UPDATEDIR asks for everything to be read again.
        if (raw.mask & IN_Q_OVERFLOW) {
            out.push_back({shcne::UPDATEDIR, {}, {}, true});
            continue;
        }
        const bool isDir = raw.mask & IN_ISDIR;
        // Events on the watched folder itself: only its deletion is reported.
        if (raw.name.isEmpty()) {
            if (raw.mask & IN_DELETE_SELF)
                out.push_back({shcne::RMDIR, raw.dir, {}, true});
            continue;
        }
        const QByteArray path = posix::joinPath(raw.dir, raw.name);
        // Example: DELETE a, CREATE a, CLOSE_WRITE a gives one UPDATEITEM, since the create
        // replaces the delete and the write then finds the update. A folder removed and made again
        // keeps its RMDIR and gets an MKDIR after it.
        if (raw.mask & (IN_CREATE | IN_MOVED_TO)) {
            const int deleted = find(isDir ? shcne::RMDIR : shcne::DELETE, path);
            if (deleted >= 0 && !isDir) {
                // Gone and back within one batch (a save by replacement): the
                // item is still there, with new contents.
                out.erase(out.begin() + deleted);
                out.push_back({shcne::UPDATEITEM, path, {}, false});
            } else {
                out.push_back({isDir ? shcne::MKDIR : shcne::CREATE, path, {}, isDir});
            }
        } else if (raw.mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (raw.mask & IN_MOVED_FROM) {
                // Looks ahead for the IN_MOVED_TO with the same cookie; without one the item left
                // the watched folders and is reported as deleted.
                std::size_t j = i + 1;
                while (j < batch.size() && !(batch[j].cookie == raw.cookie && (batch[j].mask & IN_MOVED_TO)))
                    ++j;
                if (j < batch.size()) {
                    consumed[j] = true;
                    out.push_back({isDir ? shcne::RENAMEFOLDER : shcne::RENAMEITEM, path,
                                   posix::joinPath(batch[j].dir, batch[j].name), isDir});
                    continue;
                }
            }
            const int created = find(isDir ? shcne::MKDIR : shcne::CREATE, path);
            if (created >= 0) {
                // Made and removed within one batch: nobody needs to hear of it.
                out.erase(out.begin() + created);
                // Also drops the item's later updates and attribute reports, matched by exact
                // path.
                for (std::size_t k = 0; k < out.size();)
                    out[k].path1 == path ? void(out.erase(out.begin() + std::ptrdiff_t(k))) : void(++k);
                continue;
            }
            out.push_back({isDir ? shcne::RMDIR : shcne::DELETE, path, {}, isDir});
        } else if (raw.mask & IN_CLOSE_WRITE) {
            // A write to an item created or already updated in this batch adds nothing.
            if (find(shcne::CREATE, path) < 0 && find(shcne::UPDATEITEM, path) < 0)
                out.push_back({shcne::UPDATEITEM, path, {}, false});
        } else if (raw.mask & IN_ATTRIB) {
            if (find(shcne::CREATE, path) < 0 && find(shcne::MKDIR, path) < 0 && find(shcne::ATTRIBUTES, path) < 0)
                out.push_back({shcne::ATTRIBUTES, path, {}, isDir});
        }
    }
    return out;
}

}  // namespace platform
