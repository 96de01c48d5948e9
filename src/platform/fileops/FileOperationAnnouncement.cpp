/*
 * Tells the change service what a file operation did, using facts about the sources read before
 * the operation ran. The constructor records which sources are folders. announce then chooses by
 * the kind of request. A take back announces each step's two places. A rename announces one pair.
 * Copy and move announce what was made, and move and delete also announce each source that no
 * longer exists.
 */
#include "platform/fileops/FileOperationAnnouncement.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/posix/FileNameCodec.h"

#include <sys/stat.h>

namespace platform {

namespace {

// Paths of any length: a deep source that stayed must not be taken for gone.
bool isFolder(const QString& path)
{
    struct stat st;
    return fileops::lstatPath(encodeFileName(path), st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const QString& path)
{
    struct stat st;
    return fileops::lstatPath(encodeFileName(path), st) == 0;
}

}  // namespace

FileOperationAnnouncement::FileOperationAnnouncement(const FileOperationRequest& request)
    : m_kind(request.kind), m_takeBack(!request.takeBack.isEmpty()), m_sources(request.sources)
{
    for (const QString& source : m_sources)
        if (isFolder(source))
            m_sourceFolders.append(source);
}

void FileOperationAnnouncement::announce(const FileOperationResult& result) const
{
    // Returns early, so a take back never also announces created paths or gone sources.
    if (m_takeBack) {
        for (const FileOperationStep& step : result.done) {
            announceChange(step.folder ? shcne::RMDIR : shcne::DELETE, step.from);
            announceChange(step.folder ? shcne::MKDIR : shcne::CREATE, step.to);
        }
        return;
    }
    if (m_kind == FileOperationKind::Rename) {
        // Only the first created path is paired with the first source; a rename that made nothing
        // announces nothing.
        if (!result.created.isEmpty() && !m_sources.isEmpty())
            announceChange(isFolder(result.created.first()) ? shcne::RENAMEFOLDER : shcne::RENAMEITEM,
                           m_sources.first(), result.created.first());
        return;
    }
    for (const QString& path : result.created)
        announceChange(isFolder(path) ? shcne::MKDIR : shcne::CREATE, path);
    if (m_kind == FileOperationKind::Move || m_kind == FileOperationKind::Delete) {
        // Existence is read after the operation, so a source that failed to move or be deleted is
        // still there and gets no DELETE.
        for (const QString& source : m_sources)
            if (!exists(source))
                announceChange(m_sourceFolders.contains(source) ? shcne::RMDIR : shcne::DELETE, source);
    }
}

}  // namespace platform
