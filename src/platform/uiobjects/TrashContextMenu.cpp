#include "platform/uiobjects/TrashContextMenu.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationEngine.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/fileops/SlowVolumeTrash.h"
#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/uiobjects/ShellWindows.h"

#include <cerrno>
#include <memory>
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
    {
        QStringList paths;
        for (const UIObjectTarget& target : m_targets)
            paths << target.parsingName;
        return showPropertiesOf(info.owner, paths, outcome);
    }
    default:
        return EINVAL;
    }
}

namespace {

QString slowVolumeOfEntry(const QByteArray& entryPath)
{
    return MountTable::slowVolumeOf(decodeFileName(entryPath));
}

// Restores one entry and tells the views; blocks on the entry's volume.
int restoreOne(const QByteArray& entryPath)
{
    const QString original = readTrashInfo(entryPath).originalPath;
    struct stat st;
    const bool folder = posix::statPath(entryPath, st, false) == 0 && S_ISDIR(st.st_mode);
    if (const int error = restoreFromTrash(entryPath))
        return error;
    announceChange(folder ? shcne::RMDIR : shcne::DELETE, decodeFileName(entryPath));
    announceChange(folder ? shcne::MKDIR : shcne::CREATE, original);
    return 0;
}

}  // namespace

int TrashContextMenu::restore()
{
    int firstError = 0;
    for (const UIObjectTarget& target : m_targets) {
        const QString volume = slowVolumeOfEntry(target.path);
        if (!volume.isEmpty()) {
            // On the volume's own threads: the menu returns at once, and a
            // server that does not answer holds up only its own entries. An
            // entry that could not go back stays in the Trash.
            VolumeWorkers::post(volume, [path = target.path] {
                if (restoreOne(path) == 0)
                    SlowVolumeTrash::instance().forget(path);
            });
            continue;
        }
        if (const int error = restoreOne(target.path); error && !firstError)
            firstError = error;
    }
    return firstError;
}

namespace {

// An entry that is gone takes its info file with it; one that stayed
// (skipped, failed) keeps it, which forgetTrashEntry checks itself. On a
// slow volume that check runs on the volume's threads.
void forgetErased(const FileOperationRequest& request)
{
    for (const QString& source : request.sources) {
        const QByteArray path = encodeFileName(source);
        const QString volume = slowVolumeOfEntry(path);
        if (volume.isEmpty()) {
            forgetTrashEntry(path);
            continue;
        }
        VolumeWorkers::post(volume, [path] {
            if (forgetTrashEntry(path) != EEXIST)
                SlowVolumeTrash::instance().forget(path);
        });
    }
}

struct EraseRun {
    int resultCode = 0;
    bool aborted = false;
};

int outcomeOf(const EraseRun& run)
{
    return run.resultCode == 0 && run.aborted ? ECANCELED : run.resultCode;
}

}  // namespace

int TrashContextMenu::erase(QWidget* owner)
{
    // Local entries go in a run of their own, beside the one for entries on
    // slow volumes: emptying the Trash never waits on a dead server for
    // what lies on this machine.
    FileOperationRequest local, slow;
    local.kind = slow.kind = FileOperationKind::Delete;
    local.flags.literalNames = slow.flags.literalNames = true;
    for (const UIObjectTarget& target : m_targets)
        (slowVolumeOfEntry(target.path).isEmpty() ? local : slow).sources << decodeFileName(target.path);
    auto run = std::make_shared<EraseRun>();
    for (const FileOperationRequest& request : {local, slow}) {
        if (request.sources.isEmpty())
            continue;
        startFileOperation(owner, request, [run, request](const FileOperationResult& result) {
            if (!run->resultCode)
                run->resultCode = result.resultCode;
            run->aborted = run->aborted || result.aborted;
            forgetErased(request);
        });
    }
    // A runner that finished at once has the outcome; otherwise the
    // questions and the job tracker tell it.
    return outcomeOf(*run);
}

}  // namespace platform
