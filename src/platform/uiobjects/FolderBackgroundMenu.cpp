/*
 * Builds and runs a folder's background menu. verbs offers Paste, New Folder and Properties,
 * enabled by the folder's permissions and the clipboard, and runVerb dispatches on the verb's
 * offset. createNewFolder makes the folder relative to a directory descriptor under a free name
 * and announces the change. runVerb then journals it and asks the caller to start a rename.
 */
#include "platform/uiobjects/FolderBackgroundMenu.h"

#include "platform/base/UniqueName.h"
#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationJournal.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/uiobjects/ClipboardTransfer.h"
#include "platform/uiobjects/ShellWindows.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int createNewFolder(const QByteArray& folder, QByteArray* made)
{
    posix::Fd fd = posix::openDirectory(folder);
    // The errno left by openDirectory.
    if (!fd)
        return errno;
    QByteArray name;
    // Each candidate is tried with mkdirat and its errno is handed back. The 0777 mode leaves the
    // final permissions to the umask.
    const int error = makeUnderFreeName(
        "New Folder", [&fd](const QByteArray& candidate) { return ::mkdirat(fd.get(), candidate.constData(), 0777) == 0 ? 0 : errno; },
        name);
    if (error)
        return error;
    const QByteArray path = posix::joinPath(folder, name);
    if (made)
        *made = path;
    announceChange(shcne::MKDIR, decodeFileName(path));
    return 0;
}

FolderBackgroundMenu::FolderBackgroundMenu(QByteArray folder) : m_folder(std::move(folder)) {}

std::vector<MenuVerb> FolderBackgroundMenu::verbs(std::uint32_t)
{
    using namespace verboffset;
    // Making or pasting entries needs both write and search permission on the folder.
    const bool writable = posix::accessPath(m_folder, W_OK | X_OK);
    std::vector<MenuVerb> list;
    MenuVerb paste{Paste, QStringLiteral("paste"), QStringLiteral("Paste"),
                   QStringLiteral("Puts the items of the clipboard into this folder.")};
    // Paste also needs at least one file on the clipboard.
    paste.enabled = writable && clipboardHasFiles();
    list.push_back(paste);
    MenuVerb newFolder{NewFolder, QStringLiteral("newfolder"), QStringLiteral("New Folder"),
                       QStringLiteral("Makes a new folder here.")};
    newFolder.enabled = writable;
    newFolder.separatorBefore = true;
    list.push_back(newFolder);
    MenuVerb properties{Properties, QStringLiteral("properties"), QStringLiteral("Properties"),
                        QStringLiteral("Shows the properties of this folder.")};
    // Properties is always enabled.
    properties.separatorBefore = true;
    list.push_back(properties);
    return list;
}

int FolderBackgroundMenu::runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome)
{
    switch (verb.offset) {
    case verboffset::Paste:
        return pasteFromClipboard(info.owner, m_folder);
    case verboffset::NewFolder: {
        QByteArray made;
        // On failure nothing is journalled and no rename is requested.
        if (const int error = createNewFolder(m_folder, &made))
            return error;
        fileOperationJournal().created(info.owner, QStringLiteral("New Folder"), {decodeFileName(made)});
        // The new folder's path goes back so the view can open its name for editing.
        outcome.request = ContextMenuRequest::StartRename;
        outcome.paths << decodeFileName(made);
        return 0;
    }
    case verboffset::Properties:
        return showPropertiesOf(info.owner, {decodeFileName(m_folder)}, outcome);
    default:
        // Any offset not offered by verbs gives EINVAL.
        return EINVAL;
    }
}

}  // namespace platform
