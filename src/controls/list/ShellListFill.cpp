// Filling TZavShellList from its folder's lister, and merging a fresh
// reading in after a change.
#include "controls/list/ShellList.h"

#include "controls/views/ListingBanner.h"

#include "platform/namespace/ShellConstants.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QTimer>

namespace controls {

using namespace shell;

namespace {

// Past the first poll of a slow folder (polls come every 2 s).
constexpr int kSlowCatchUpMs = 2500;

// Restores the cursor, the filling flag and the notifier however a fill
// ends.
struct FillGuard {
    TZavShellList* list;
    bool& filling;
    ~FillGuard()
    {
        filling = false;
        list->ChangeNotifier()->SetEnabled(list->AutomaticRefresh());
        QApplication::restoreOverrideCursor();
    }
};

// What the browser's own enumeration keeps of a folder's objects (its
// FileSystemOnly and Filter), asked of the object the browser is put on.
bool acceptedByBrowser(TShellBrowser& browser)
{
    if (browser.FileSystemOnly()
        && browser.Attributes(platform::SFGAO_FILESYSTEM | platform::SFGAO_FILESYSANCESTOR) == 0) {
        const QString name = browser.ObjectName();
        const bool inNetwork = browser.SpecialFolder() == SF_NETWORK;
        if (name.left(7).compare(QLatin1String("RECYCLE"), Qt::CaseInsensitive) != 0) {
            if (inNetwork && name.isEmpty())
                return false;
            const TZavShellFolder special = browser.ObjectSpecialFolder();
            if (special != SF_DRIVES && special != SF_NETWORK && !inNetwork)
                return false;
        }
    }
    return browser.MatchesFilter();
}

}  // namespace

TZavShellListItem* TZavShellList::AddShellItem(bool fillDetails)
{
    platform::IdListPtr own(Browser()->ObjectIDList());
    return AddObject(own, fillDetails);
}

TZavShellListItem* TZavShellList::AddObject(platform::IdListPtr& own, bool fillDetails)
{
    TShellBrowser* browser = Browser();
    if ((!m_showFolders && browser->IsFolder()) || !PassesShowOptions(*browser, m_options))
        return nullptr;
    const QString caption = browser->DisplayName(true);
    if (caption.isEmpty())
        return nullptr;
    // The item takes its object from the browser before it joins the list:
    // joining runs other code (the selection's signals, whoever reads the
    // selection then), which moves this same browser to other objects.
    auto made = std::make_unique<TZavShellListItem>();
    made->setCaption(caption);
    made->SetItemFlag(TZavShellListItem::kFolder, browser->IsFolder());
    made->AdoptRelativeIdList(own.release());
    auto* item = static_cast<TZavShellListItem*>(insertItem(m_insertRow >= 0 ? m_insertRow : count(), std::move(made)));
    if (!OnAddItem)
        return item;
    if (fillDetails)
        FillItemDetails(*item);
    // The handler reads the browser: back on the item after the insert.
    PositionBrowser(*item);
    bool canAdd = true;
    OnAddItem(this, *item, canAdd);
    if (!canAdd) {
        deleteItem(item);
        return nullptr;
    }
    if (item->caption().compare(caption, Qt::CaseInsensitive) != 0)
        item->SetItemFlag(TZavShellListItem::kCaptionChanged, true);
    return item;
}

void TZavShellList::AddListed(FolderLister::Batch& batch)
{
    // The browser is put on each item (no enumeration) for the filters and
    // the show options, which read the facts the item carries.
    TShellBrowser* browser = Browser();
    try {
        for (platform::IdListPtr& item : batch) {
            browser->SetObjectIDList(item.get());
            if (acceptedByBrowser(*browser))
                AddObject(item, Details());
        }
    } catch (...) {
        // An OnAddItem handler failed: what was added stays, and a fill
        // that is still in its caller's hands raises it there.
        if (m_listingInline)
            m_listingFailure = std::current_exception();
    }
}

TZavShellListItem* TZavShellList::AddParentFolderItem(const QString& caption)
{
    TZavShellLink* hub = ShellLink();
    if ((hub && !hub->ParentFolderAllowed()) || Browser()->SpecialFolder() == SF_DESKTOP || ShowsSearch())
        return nullptr;  // a search's results have no parent to go up to
    auto made = std::make_unique<TZavShellListItem>();
    made->setCaption(caption.isEmpty() ? QStringLiteral(" .. ") : caption);
    made->SetItemFlag(TZavShellListItem::kParentFolder, true);
    made->SetItemFlag(TZavShellListItem::kFolder, true);
    made->setStateIndex(work::ssDisabled);
    made->setOverlayIndex(-1);
    return static_cast<TZavShellListItem*>(insertItem(count(), std::move(made)));
}

void TZavShellList::FullRefresh()
{
    if (!isEnabled() || m_destroying)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ChangeNotifier()->SetEnabled(false);
    m_filling = true;
    FillGuard guard{this, m_filling};
    CancelAllWork();
    m_updateTimer.stop();
    m_refreshAfterEdit = false;
    m_pending.clear();
    m_pendingCount = 0;
    m_pendingMerge = false;
    if (OnBeforeFullRefresh)
        OnBeforeFullRefresh(this);
    const QStringList remembered = SelectedFiles();
    StopListing();
    m_goneVolume.clear();
    if (m_banner)
        m_banner->Dismiss();  // a line about the folder shown before

    m_busy = true;
    beginUpdate();
    try {
        clear();
        BindFolderList();
        ThumbnailImages()->clear();
        CreateColumns();
        ListFolder(false);
        if (m_showParentFolder)
            AddParentFolderItem(QString());
        SortItems();
        UpdateSortArrows();
    } catch (...) {
        endUpdate();
        m_busy = false;
        throw;
    }
    endUpdate();
    m_busy = false;
    if (!Loading())
        FinishFill(remembered);
    else
        m_listingRemembered = remembered;
}

void TZavShellList::FinishFill(const QStringList& remembered)
{
    m_everFilled = true;
    // A second panel on this folder takes the reading in this order.
    std::vector<PCItemIDList> inOrder;
    inOrder.reserve(std::size_t(count()));
    for (int row = 0; row < count(); ++row)
        if (!ShellItem(row)->IsParentFolderItem())
            inOrder.push_back(ShellItem(row)->RelativeIdList());
    m_lister.KeepOrder(inOrder);
    SetSelectedFiles(remembered);
    if (OnPopulated)
        OnPopulated(this);
    if (AutomaticRefresh()) {
        ChangeNotifier()->WatchFolder(m_folderIdList);
        // A slow folder's poller takes its first listing as its baseline: a
        // change between our reading and that first poll would never be
        // reported, so the folder is read once more after it.
        // A search is not read again of its own accord.
        if (m_slowFolder && !ShowsSearch())
            QTimer::singleShot(kSlowCatchUpMs, this, [this] {
                if (m_slowFolder && !m_destroying)
                    ScheduleUpdate();
            });
    }
}

// ---- Merging ----------------------------------------------------------------------

TZavShellListItem* TZavShellList::ItemOfPidl(PCItemIDList relative)
{
    const int row = IndexOfPidl(relative);
    return row < 0 ? nullptr : ShellItem(row);
}

int TZavShellList::IndexOfPidl(PCItemIDList relative)
{
    platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
    if (!relative || !folder)
        return -1;
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        if (it->IsParentFolderItem())
            continue;
        PCItemIDList own = it->RelativeIdList();
        if (own && folder->compareIds(0, own, relative) == 0)
            return row;
    }
    return -1;
}

void TZavShellList::IncrementalRefresh()
{
    if (!isEnabled() || m_filling || m_destroying || Loading() || !Browser()->ShellFolder())
        return;
    m_pending.clear();
    m_pendingCount = 0;
    m_pendingMerge = false;
    ListFolder(true);
}

void TZavShellList::MergeListed(FolderLister::Batch& fresh)
{
    TShellBrowser* browser = Browser();
    platform::RefPtr<platform::ShellFolder> folder = browser->ShellFolder();
    if (!folder)
        return;
    // Items by caption, so that each object costs one comparison instead of
    // a pass over the list; captions an OnAddItem handler changed fall back
    // to the pass.
    QHash<QString, TZavShellListItem*> byCaption;
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        if (it->IsParentFolderItem())
            continue;
        it->SetPresent(false);
        byCaption.insert(it->caption(), it);
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool drives = browser->SpecialFolder() == SF_DRIVES;
    bool added = false;
    for (platform::IdListPtr& item : fresh) {
        browser->SetObjectIDList(item.get());
        if (!acceptedByBrowser(*browser) || !PassesShowOptions(*browser, m_options))
            continue;
        const QString caption = browser->DisplayName(true);
        TZavShellListItem* found = byCaption.value(caption);
        if (found && folder->compareIds(0, found->RelativeIdList(), item.get()) != 0)
            found = nullptr;
        if (!found)
            found = ItemOfPidl(item.get());
        if (!found) {
            if (AddObject(item, Details()))
                added = true;
            continue;
        }
        found->SetPresent(true);
        if (drives)
            found->setCaption(caption);
        if (ThumbnailView()) {
            // From the facts the reading carries: no stat per item.
            const QDateTime modified = browser->ModifiedTime();
            if (modified.isValid() && qAbs(now - modified.toMSecsSinceEpoch()) <= kRecentChangeMs) {
                found->SetPictureGiven(false);
                RequestItemImage(*found);
            }
        }
    }
    QStringList movedAway;
    for (int row = count() - 1; row >= 0; --row) {
        TZavShellListItem* it = ShellItem(row);
        if (it->IsParentFolderItem())
            continue;
        QueueCheckState(*it);
        if (!it->Present()) {
            if (it->isCut())
                movedAway.prepend(Path() + it->caption());
            deleteItem(it);
        }
    }
    if (!movedAway.isEmpty() && OnOperation)
        OnOperation(this, OperationBit(sopCut) | OperationBit(sopRemove), movedAway, QString());
    if (added)
        SortItems();
}

}  // namespace controls
