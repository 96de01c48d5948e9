// TZavShellList and its folder lister: a local folder is read at once, a
// folder on a slow (network or FUSE) volume on a thread of its volume, its
// items streaming in under a "Loading…" line with Stop; going elsewhere
// cancels the reading.
#include "controls/list/ShellList.h"
#include "controls/views/ListingBanner.h"

#include "platform/posix/FileNameCodec.h"

#include <cerrno>
#include <utility>

namespace controls {

using namespace shell;

QString TZavShellList::FolderCaption()
{
    const QString path = PathFromIDList(m_folderIdList);
    const int slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    QString name = path.mid(slash + 1);
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.isEmpty() ? Browser()->Folder() : name;
}

QString TZavShellList::ListingStatus() const { return m_banner ? m_banner->Text() : QString(); }

QString TZavShellList::SlowVolumeNote() const
{
    if (!m_slowFolder)
        return {};
    return ThumbnailView() ? QStringLiteral("a slow volume: thumbnails come as the server sends them")
                           : QStringLiteral("a slow volume: pictures by type only");
}

void TZavShellList::ListFolder(bool merge)
{
    m_listingMerges = merge;
    m_listedForMerge.clear();
    m_listingFailure = nullptr;
    if (!m_folderIdList || !Browser()->ShellFolder()) {
        m_lister.Cancel();  // nothing bound: nothing to read
        return;
    }
    FolderLister::Handlers handlers;
    handlers.items = [this](FolderLister::Batch& batch) { ListedItemsArrived(batch); };
    handlers.done = [this](int error) { ListingDone(error); };
    handlers.unreadable = [this](int count, const QStringList& first) {
        if (!m_destroying && OnUnreadable)
            OnUnreadable(this, count, first);
    };
    // A reading taken from another view may predate a change that this
    // list's own watch, made after it, came too late to see.
    handlers.outdated = [this] {
        if (m_destroying || !AutomaticRefresh())
            return;
        m_pendingMerge = true;
        ScheduleUpdate();
    };
    const bool wasInline = std::exchange(m_listingInline, true);
    m_lister.List(m_folderIdList, FolderLister::kEverything, std::move(handlers),
                  merge ? FolderLister::Reading::Fresh : FolderLister::Reading::Shared);
    m_listingInline = wasInline;
    if (std::exception_ptr failure = std::exchange(m_listingFailure, nullptr))
        std::rethrow_exception(failure);
    if (merge || !Loading() || ShowsSearch())
        return;  // read at once, a refresh in the background, or a search, whose owner tells how it goes
    if (!m_banner)
        m_banner = new ListingBanner(this);
    m_banner->ShowLoading(FolderCaption(), count(), SlowVolumeNote(), [this] {
        StopListing();
        FinishFill(m_listingRemembered);
    });
}

void TZavShellList::StopListing()
{
    const bool loadingLine = Loading() && !m_listingMerges;
    m_lister.Cancel();
    m_listingMerges = false;
    m_listedForMerge.clear();
    if (loadingLine && m_banner)
        m_banner->Dismiss();
}

void TZavShellList::ListedItemsArrived(FolderLister::Batch& batch)
{
    if (m_destroying)
        return;
    if (m_listingMerges) {
        for (platform::IdListPtr& item : batch)
            m_listedForMerge.push_back(std::move(item));
        return;
    }
    if (m_listingInline) {
        AddListed(batch);  // the fill around it sorts and paints once
        return;
    }
    m_busy = true;
    beginUpdate();
    AddListed(batch);
    try {
        SortItems();
    } catch (...) {
        // A comparison handler failed: the batch stays where it arrived.
    }
    endUpdate();
    m_busy = false;
    if (m_banner)
        m_banner->CountItems(count());
}

void TZavShellList::ListingDone(int error)
{
    if (m_destroying)
        return;
    if (m_listingMerges) {
        m_listingMerges = false;
        std::vector<platform::IdListPtr> fresh = std::move(m_listedForMerge);
        m_listedForMerge.clear();
        if (error == ENOENT || error == ENOTDIR) {
            LeaveVanishedFolder();
            return;
        }
        if (error != 0)
            return;  // unreadable for now: the list keeps what it shows
        try {
            MergeListed(fresh);
        } catch (...) {
            if (!m_listingInline)
                return;  // a merge in the background has no caller to tell
            m_listingFailure = std::current_exception();
        }
        return;
    }
    // An unreadable folder is not an empty one: the list says why.
    if (error != 0) {
        if (!m_banner)
            m_banner = new ListingBanner(this);
        m_banner->ShowUnreadable(FolderCaption(), error);
    } else if (m_banner) {
        m_banner->Dismiss();
    }
    if (!m_listingInline)
        FinishFill(m_listingRemembered);
}

}  // namespace controls
