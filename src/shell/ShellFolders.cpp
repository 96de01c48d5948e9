/*
 * Maps the special-folder numbers of TZavShellFolder to identifier lists and paths, and maps an
 * identifier list back to a number. SpecialFolderIDList asks platform::specialFolderTarget what a
 * number stands for and builds a new list that the caller frees. SpecialFolderPath and
 * SpecialFolderOf both build on it. SpecialFolderOf compares against the SpecialFolderIDLists
 * table that InitShellEngine fills while DesktopFolder is set, and builds each list itself before
 * that.
 */
#include "shell/ShellFolders.h"

#include "platform/namespace/FolderLocations.h"
#include "platform/namespace/ItemPayload.h"
#include "shell/ShellState.h"

namespace shell {

PItemIDList SpecialFolderIDList(int value)
{
    using platform::SpecialFolderTarget;
    // Only the low seven bits pick the folder, so 0x85 and 5 name the same one.
    value &= 0x7F;
    const SpecialFolderTarget target = platform::specialFolderTarget(value);
    switch (target.kind) {
    // The desktop gets a clone of the static empty list, so the caller can free it like every
    // other result.
    case SpecialFolderTarget::Desktop: return IDListClone(DesktopIDList);
    case SpecialFolderTarget::Computer: return platform::makeKindItem(platform::ItemKind::Computer).release();
    case SpecialFolderTarget::Network: return platform::makeKindItem(platform::ItemKind::Network).release();
    case SpecialFolderTarget::Trash: return platform::makeKindItem(platform::ItemKind::Trash).release();
    case SpecialFolderTarget::Home: return platform::makeKindItem(platform::ItemKind::Home).release();
    case SpecialFolderTarget::Directory: return IDListFromPath(target.path);
    case SpecialFolderTarget::None: break;
    }
    // None ends here with no list.
    return nullptr;
}

QString SpecialFolderPath(int value)
{
    PItemIDList list = SpecialFolderIDList(value);
    QString path = PathFromIDList(list);
    IDListFree(list);
    // An x86 row without a path retries its plain sibling; for example, SF_PROGRAM_FILESX86
    // answers what SF_PROGRAM_FILES answers. The recursion stops there because the siblings are
    // not x86 rows.
    if (path.isEmpty()) {
        switch (value & 0x7F) {
        case SF_PROGRAM_FILESX86: return SpecialFolderPath(SF_PROGRAM_FILES);
        case SF_PROGRAM_FILES_COMMONX86: return SpecialFolderPath(SF_PROGRAM_FILES_COMMON);
        case SF_SYSTEMX86: return SpecialFolderPath(SF_SYSTEM);
        default: break;
        }
    }
    return path;
}

TZavShellFolder SpecialFolderOf(PCItemIDList list, const TZavShellFolders& candidates)
{
    // The empty list is the desktop whatever the candidates are.
    if (IDListCount(list) == 0)
        return SF_DESKTOP;
    const bool engineReady = bool(DesktopFolder);
    // The bound leaves out SF_INVALID itself, and the ascending order makes the lowest matching
    // number win.
    for (int i = 1; i < SF_INVALID; ++i) {
        if (!candidates.empty() && !candidates.count(TZavShellFolder(i)))
            continue;
        if (i == SF_DESKTOP)
            continue;
        // Before start-up the lists are made on demand.
        PItemIDList own = engineReady ? nullptr : SpecialFolderIDList(i);
        // Once the engine is ready, the cached table entry is compared and is not owned here.
        // Before that, the list just made is used and freed right after the comparison.
        PCItemIDList special = engineReady ? SpecialFolderIDLists[i] : own;
        bool equal = false;
        try {
            equal = special && IDListEqual(list, special);
        } catch (...) {
            // A failing comparison only means this entry does not match.
        }
        IDListFree(own);
        if (equal)
            return TZavShellFolder(i);
    }
    return SF_FILESYSTEMFOLDER;
}

// Every list answers empty.
QString LibrarySaveFolderPath(PCItemIDList)
{
    return {};
}

}  // namespace shell
