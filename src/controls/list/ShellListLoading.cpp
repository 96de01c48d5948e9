// Filling TZavShellList from a folder on a slow (network or FUSE) volume:
// the folder is read on a thread of its volume and its items stream in,
// under a "Loading…" line with Stop; going elsewhere cancels the reading.
#include "controls/views/ListingBanner.h"
#include "controls/list/ShellList.h"

#include "platform/posix/FileNameCodec.h"

#include <cerrno>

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

void TZavShellList::StartListing(const QString& volume, const QStringList& remembered, bool merge)
{
    StopListing();
    m_listingMerges = merge;
    m_listingRemembered = remembered;
    m_listedForMerge.clear();
    FolderListing::Handlers handlers;
    handlers.items = [this](FolderListing::Batch& batch) { ListedItemsArrived(batch); };
    handlers.done = [this](int error) { ListingDone(error); };
    m_listing = std::make_unique<FolderListing>(m_folderIdList, volume, std::move(handlers));
    if (merge)
        return;  // a refresh in the background says nothing
    if (!m_banner)
        m_banner = new ListingBanner(this);
    m_banner->ShowLoading(FolderCaption(), 0, SlowVolumeNote(), [this] {
        StopListing();
        FinishFill(m_listingRemembered);
    });
}

void TZavShellList::StopListing()
{
    if (!m_listing)
        return;
    m_listing.reset();
    m_listedForMerge.clear();
    if (m_banner)
        m_banner->Dismiss();
}

void TZavShellList::ListedItemsArrived(FolderListing::Batch& batch)
{
    if (m_destroying)
        return;
    if (m_listingMerges) {
        for (platform::IdListPtr& item : batch)
            m_listedForMerge.push_back(std::move(item));
        return;
    }
    TShellBrowser* browser = Browser();
    m_busy = true;
    beginUpdate();
    try {
        browser->EnumerateListed(std::move(batch));
        browser->RestartEnumeration();
        while (browser->NextObject())
            AddShellItem(Details());
        SortItems();
    } catch (...) {
        // An OnAddItem handler failed: what was added stays.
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
        Browser()->EnumerateListed(std::move(m_listedForMerge));
        m_listedForMerge.clear();
        if (error == ENOENT || error == ENOTDIR) {
            LeaveVanishedFolder();
            return;
        }
        if (error != 0)
            return;  // unreadable for now: the list keeps what it shows
        m_mergeListed = true;
        IncrementalRefresh();
        return;
    }
    if (m_banner) {
        if (error != 0)
            m_banner->ShowUnreadable(FolderCaption(), error);
        else
            m_banner->Dismiss();
    }
    FinishFill(m_listingRemembered);
}

}  // namespace controls
