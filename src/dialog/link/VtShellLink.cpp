/*
 * Reads a symbolic link into TLinkData. The path must itself be a link, and the link is resolved
 * to its final target. The target is then turned into an ID list whose parent folder supplies the
 * target's find data. Fields that a link cannot hold are reset, and failures come back as errno
 * codes.
 */
#include "dialog/link/VtShellLink.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/Shortcuts.h"

#include <sys/stat.h>

namespace dialog {

namespace {

// An empty list is ENOENT. All items but the last form the parent, which is bound to a folder. A
// folder without the ShellFileFacts interface gives ENOTSUP.
int readFindData(PCItemIDList target, platform::FindData& facts)
{
    const int count = shell::IDListCount(target);
    if (count == 0)
        return ENOENT;
    platform::IdListPtr parent(shell::IDListCloneFirst(target, count - 1));
    ShellFolderPtr folder;
    if (const int error = BindToFolder(parent.get(), folder))
        return error;
    const auto source = platform::queryInterface<platform::ShellFileFacts>(folder);
    return source ? source->findDataOf(shell::IDListLast(target), facts) : ENOTSUP;
}

}  // namespace

// TargetIdList is reset first, so no failure leaves an old list behind. targetList frees the list
// on every path unless it is handed to the caller. TargetPath is already set when reading the find
// data fails.
int ReadShellLink(const QString& path, TLinkData& data, bool wantIdList)
{
    data.TargetIdList.reset();
    struct stat st {};
    if (path.isEmpty() || platform::posix::statPath(platform::encodeFileName(path), st, false) != 0
        || !S_ISLNK(st.st_mode))
        return EINVAL;
    const QString target = shell::ResolveShortcut(path);
    if (target.isEmpty())
        return ENOENT;
    PItemIDList list = nullptr;
    if (const int error = PathToIdList(target, list))
        return error;
    platform::IdListPtr targetList(list);
    data.TargetPath = target;
    if (const int error = readFindData(targetList.get(), data.FindData))
        return error;
    data.Arguments.clear();
    data.Description.clear();
    data.IconPath.clear();
    data.IconIndex = 0;
    data.WorkingDirectory.clear();
    data.ShowCommand = 0;
    data.HotKey = 0;
    data.ValidMask = kLinkAllFieldsRead;
    if (wantIdList)
        data.TargetIdList = std::move(targetList);
    return 0;
}

}  // namespace dialog
