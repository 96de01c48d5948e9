// TZavShellList and the change notifier: reports are collected by the
// 300 ms update timer into one merge; a folder that vanished is left for
// its nearest existing ancestor the link hub allows.
#include "controls/list/ShellList.h"

#include "controls/views/ListingBanner.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/FileFacts.h"
#include "shell/PathShape.h"

#include <utility>

namespace controls {

using namespace shell;

namespace {

// The object's name as its folder spells it (the item's caption unless an
// OnAddItem handler changed it).
QString nameOfChild(const platform::RefPtr<platform::ShellFolder>& folder, PCItemIDList child)
{
    platform::StrRet name;
    if (!folder || folder->displayNameOf(child, platform::SHGDN_INFOLDER, name) != 0)
        return {};
    return StrRetToText(child, name);
}

}  // namespace

void TZavShellList::ScheduleUpdate()
{
    m_folderCheckOnly = false;
    m_updateTimer.stop();
    m_updateTimer.start();
}

void TZavShellList::ScheduleFolderCheck()
{
    // A deletion may be the first sign of the folder itself going (its own
    // removal is reported to its parent, which the list does not watch).
    if (m_updateTimer.isActive())
        return;
    m_folderCheckOnly = true;
    m_updateTimer.start();
}

void TZavShellList::ChangeHeard(TNotificationEvent event, PCItemIDList first, PCItemIDList second)
{
    if (m_busy || m_destroying)
        return;
    if (!m_goneVolume.isEmpty()) {
        // What the empty mount point reports is not the folder's news.
        if (event == neDriveAdd || event == neMediaInsert)
            VolumeBack(first);
        return;
    }
    switch (event) {
    case neDriveRemove:
    case neMediaRemove:
        if (VolumeRemoved(first))
            return;
        [[fallthrough]];
    case neNetShare:
    case neNetUnShare:
        m_updateTimer.stop();
        FullRefresh();
        return;
    case neFileDelete:
    case neFolderDelete: {
        ScheduleFolderCheck();
        if (!first || IDListCount(first) == 0 || !m_folderIdList)
            return;
        PItemIDList parent = IDListCloneFirst(first, IDListCount(first) - 1);
        const bool ours = IDListEqual(parent, m_folderIdList);
        IDListFree(parent);
        if (!ours)
            return;
        PCItemIDList child = IDListLast(first);
        platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
        const QString name = nameOfChild(folder, child);
        // Captions first: one text comparison per item instead of a call
        // into the folder.
        for (int row = 0; row < count(); ++row) {
            TZavShellListItem* it = ShellItem(row);
            if (!it->IsParentFolderItem() && it->caption() == name &&
                folder->compareIds(0, it->RelativeIdList(), child) == 0) {
                deleteItem(it);
                return;
            }
        }
        if (TZavShellListItem* it = ItemOfPidl(child))
            deleteItem(it);
        return;
    }
    case neFileChange:
        if (ThumbnailView() && first &&
            nameOfChild(Browser()->ShellFolder(), IDListLast(first))
                    .compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0)
            return;
        break;
    case neFolderUpdate:
        if (first && PathFromIDList(first) != PathFromIDList(m_folderIdList))
            return;
        break;
    default:
        break;
    }
    NoteChange(event, first, second);
    ScheduleUpdate();
}

bool TZavShellList::InFolder(PCItemIDList absolute) const
{
    if (!absolute || !m_folderIdList || IDListCount(absolute) == 0)
        return false;
    PItemIDList parent = IDListCloneFirst(absolute, IDListCount(absolute) - 1);
    const bool inside = IDListEqual(parent, m_folderIdList);
    IDListFree(parent);
    return inside;
}

void TZavShellList::NoteChange(TNotificationEvent event, PCItemIDList first, PCItemIDList second)
{
    ++m_pendingCount;
    if (m_pendingMerge || m_pendingCount > kIncrementalLimit)
        return;  // the update reads the whole folder anyway
    platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
    const bool firstInside = InFolder(first);
    PendingChange change{event, {}, {}};
    switch (event) {
    case neFileCreate:
    case neFolderCreate:
    case neFileChange:
    case neAttributesChange:
        if (!firstInside)
            break;
        change.name = nameOfChild(folder, IDListLast(first));
        m_pending.push_back(change);
        return;
    case neFileRename:
    case neFolderRename:
        if (firstInside)
            change.name = nameOfChild(folder, IDListLast(first));
        if (InFolder(second))
            change.newName = nameOfChild(folder, IDListLast(second));
        if (!change.name.isEmpty() || !change.newName.isEmpty()) {
            m_pending.push_back(change);
            return;
        }
        break;
    default:
        break;
    }
    // Anything else (a folder update, a report from elsewhere) is answered
    // by reading the folder again.
    m_pendingMerge = true;
}

void TZavShellList::UpdateTimerFired()
{
    m_updateTimer.stop();
    const QString path = Path();
    // On a slow volume nothing here may wait for the server: no existence
    // check and no lookups by name; the folder is read again in the
    // background and merged.
    const bool slow = !FolderLister::SlowVolumeOf(m_folderIdList).isEmpty();
    if (SpecialFolder() == SF_FILESYSTEMFOLDER && !path.isEmpty() && !slow && !PathExists(path)) {
        LeaveVanishedFolder();
        return;
    }
    if (std::exchange(m_folderCheckOnly, false))
        return;
    if (m_pendingCount > kIncrementalLimit) {
        // A refill would end the caption edit; it runs when the edit ends.
        if (isEditing())
            m_refreshAfterEdit = true;
        else
            FullRefresh();
        return;
    }
    if (isEditing()) {
        // Merging rebuilds rows, which closes the caption editor and loses
        // what the user typed: the changes wait until the edit ends.
        m_updateTimer.start();
        return;
    }
    const bool merge = std::exchange(m_pendingMerge, false) || slow;
    if (merge) {
        m_pending.clear();
        m_pendingCount = 0;
        IncrementalRefresh();
    } else {
        ApplyPendingChanges();
    }
}

bool TZavShellList::LeaveVanishedFolder()
{
    // Step up one folder at a time and tell the hub each step, so that a
    // linked tree can say whether the next step is still allowed: a record
    // panel must never show what lies above its record folder.
    PItemIDList current = IDListClone(m_folderIdList);
    while (current && IDListCount(current) > 0) {
        TZavShellLink* hub = ShellLink();
        if (hub && !hub->ParentFolderAllowed())
            break;
        PItemIDList parent = IDListCloneFirst(current, IDListCount(current) - 1);
        IDListFree(current);
        current = parent;
        const QString path = PathFromIDList(current);
        if (path.isEmpty())
            break;  // never the drives view or the desktop: the list has lost its place
        if (PathExists(path)) {
            ShowFolder(current);
            return true;
        }
        if (hub)
            hub->NotifyFolderChanged(this, current);
    }
    IDListFree(current);
    ChangeNotifier()->WatchFolder(nullptr);
    clear();
    SayFolderGone(QStringLiteral("it was moved or deleted"));
    if (OnFolderLost)
        OnFolderLost(this);
    return false;
}

namespace {

// Whether the folder shown lies on the volume mounted at `mountPoint`.
bool shownOn(const QString& shown, PCItemIDList mountPoint)
{
    const QString volume = mountPoint ? PathFromIDList(mountPoint) : QString();
    return !volume.isEmpty() && platform::posix::isSameOrBelow(platform::encodeFileName(WithoutTrailingSlash(shown)),
                                                              platform::encodeFileName(WithoutTrailingSlash(volume)));
}

}  // namespace

bool TZavShellList::VolumeRemoved(PCItemIDList mountPoint)
{
    // Once a volume goes, its mount point is an empty local folder: listing
    // that would pass off an empty folder as the record's. The list says
    // what happened instead and waits for the volume to come back.
    const QString volume = mountPoint ? PathFromIDList(mountPoint) : QString();
    if (volume == QLatin1String("/") || !shownOn(Path(), mountPoint))
        return false;
    m_goneVolume = volume;
    m_updateTimer.stop();
    m_pending.clear();
    m_pendingCount = 0;
    m_pendingMerge = false;
    CancelAllWork();
    StopListing();
    clear();
    SayFolderGone(QStringLiteral("its volume was unmounted from %1").arg(volume));
    if (OnFolderLost)
        OnFolderLost(this);
    return true;
}

bool TZavShellList::VolumeBack(PCItemIDList mountPoint)
{
    if (!shownOn(Path(), mountPoint))
        return false;
    m_goneVolume.clear();
    FullRefresh();
    return true;
}

void TZavShellList::SayFolderGone(const QString& why)
{
    QString name = Path();
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!m_banner)
        m_banner = new ListingBanner(this);
    m_banner->ShowMessage(QStringLiteral("\"%1\" is gone: %2.").arg(name.isEmpty() ? Path() : name, why));
}

}  // namespace controls
