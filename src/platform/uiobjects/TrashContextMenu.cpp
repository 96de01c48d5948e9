#include "platform/uiobjects/TrashContextMenu.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationEngine.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

TrashContextMenu::TrashContextMenu(UIObjectTargets targets) : m_targets(std::move(targets)) {}

std::vector<MenuVerb> TrashContextMenu::verbs(std::uint32_t)
{
    std::vector<MenuVerb> list;
    MenuVerb restore{verboffset::Undelete, QStringLiteral("undelete"), QStringLiteral("Restore"),
                     QStringLiteral("Puts the selected items back where they were deleted from.")};
    restore.isDefault = true;
    list.push_back(restore);
    MenuVerb erase{verboffset::Delete, QStringLiteral("delete"), QStringLiteral("Delete Permanently"),
                   QStringLiteral("Deletes the selected items for good.")};
    erase.separatorBefore = true;
    list.push_back(erase);
    MenuVerb properties{verboffset::Properties, QStringLiteral("properties"), QStringLiteral("Properties"),
                        QStringLiteral("Shows the properties of the selected items.")};
    properties.separatorBefore = true;
    list.push_back(properties);
    return list;
}

int TrashContextMenu::runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome)
{
    switch (verb.offset) {
    case verboffset::Undelete:
        return restore();
    case verboffset::Delete:
        return erase(info.owner);
    case verboffset::Properties:
        requestForTargets(m_targets, ContextMenuRequest::ShowProperties, outcome);
        return 0;
    default:
        return EINVAL;
    }
}

int TrashContextMenu::restore()
{
    int firstError = 0;
    for (const UIObjectTarget& target : m_targets) {
        const QString original = readTrashInfo(target.path).originalPath;
        struct stat st;
        const bool folder = posix::statPath(target.path, st, false) == 0 && S_ISDIR(st.st_mode);
        const int error = restoreFromTrash(target.path);
        if (error) {
            if (!firstError)
                firstError = error;
            continue;
        }
        announceChange(folder ? shcne::RMDIR : shcne::DELETE, decodeFileName(target.path));
        announceChange(folder ? shcne::MKDIR : shcne::CREATE, original);
    }
    return firstError;
}

int TrashContextMenu::erase(QWidget* owner)
{
    FileOperationRequest request;
    request.kind = FileOperationKind::Delete;
    request.flags.literalNames = true;
    for (const UIObjectTarget& target : m_targets)
        request.sources << decodeFileName(target.path);
    const FileOperationResult result = fileOperationRunner()->run(owner, request);
    // An entry that is gone takes its info file with it; one that stayed
    // (skipped, failed) keeps it, which forgetTrashEntry checks itself.
    for (const UIObjectTarget& target : m_targets)
        forgetTrashEntry(target.path);
    if (result.resultCode == 0 && result.aborted)
        return ECANCELED;
    return result.resultCode;
}

}  // namespace platform
