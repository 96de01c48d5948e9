// TVtShellList: filling, the file filter, and refreshing by diffing.
#include "dialog/common/VtPidlList.h"
#include "dialog/list/VtShellList.h"

#include "controls/views/ListingBanner.h"

#include "framework/BusyCursor.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/text/TextServices.h"
#include "shell/PathText.h"

#include <QAbstractItemView>

#include <algorithm>
#include <unordered_set>
#include <QGuiApplication>
#include <QScrollBar>

namespace dialog {

namespace {

using framework::BusyCursor;

// OnFillStart and OnFillComplete around a fill, the latter also on failure.
struct FillBracket {
    TVtCustomShellList* list;
    FillBracket(TVtCustomShellList* l) : list(l)
    {
        if (list->OnFillStart)
            list->OnFillStart(list);
    }
    ~FillBracket()
    {
        if (list->OnFillComplete)
            framework::guarded([this] { list->OnFillComplete(list); });
    }
};

struct UpdateBracket {
    framework::ListView* view;
    explicit UpdateBracket(framework::ListView* v) : view(v) { view->beginUpdate(); }
    ~UpdateBracket() { view->endUpdate(); }
};

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

std::uint32_t TVtCustomShellList::enumFlags() const
{
    // Hidden objects are always listed and left out one by one, so the
    // list can say how many there are.
    return platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;
}

void TVtCustomShellList::FillList() { fillList(shell::FolderLister::Reading::Shared); }

void TVtCustomShellList::fillList(shell::FolderLister::Reading reading)
{
    if (RefreshHeld()) {
        m_refreshPending = true;
        return;
    }
    BusyCursor busy;
    clearSelection();
    clearItems();
    m_lister.Cancel();
    m_listed.clear();
    m_listedWhole = false;
    if (m_banner)
        m_banner->Dismiss();
    PCItemIDList target = m_folder.IdList();
    ShellFolderPtr folder;
    if (const int error = BindToFolder(target, folder))
        throw framework::Exception(shell::SysErrorText(error));

    FillBracket bracket(this);
    // The previous folder comes back if anything below raises.
    platform::IdListPtr previousList(shell::IDListClone(m_folderList.get()));
    ShellFolderPtr previousFolder = m_shellFolder;
    try {
        UpdateBracket update(this);
        takeFolder(target, folder);
        prepareFilter();
        m_counts = {};
        startListing(false, reading);
    } catch (...) {
        m_lister.Cancel();
        m_listed.clear();
        clearItems();
        if (previousFolder)
            takeFolder(previousList.get(), previousFolder);
        throw;
    }
    finishFill();
}

void TVtCustomShellList::addListed(std::vector<platform::IdListPtr>& items)
{
    for (auto& relative : items) {
        TVtExclusion exclusion = TVtExclusion::None;
        if (admitCounted(relative.get(), exclusion))
            addShellItem(std::move(relative))->SetExclusion(exclusion);
    }
}

void TVtCustomShellList::finishFill()
{
    SortList();
    if (count() > 0)
        item(0)->setFocused(true);
    if (presentation() == Presentation::Icons)
        if (QAbstractItemView* view = currentView()) {
            view->verticalScrollBar()->setValue(0);
            view->horizontalScrollBar()->setValue(0);
        }
    if (Option(sloDynamicRefresh)) {
        m_refreshTimer.stop();
        startWatching();
    }
}

void TVtCustomShellList::takeFolder(PCItemIDList list, const ShellFolderPtr& folder)
{
    m_folderList.reset(CopyIdList(list));
    m_shellFolder = folder;
    m_folderPath = IdListToPath(m_folderList.get());
    m_details.reset();
    m_details = GetShellDetails(folder);
    setUpColumns();
}

void TVtCustomShellList::prepareFilter()
{
    // Masks are matched name by name against every mask (see passesFilter);
    // nothing is read from the disk for them.
    const QString whole = m_fileFilter.trimmed();
    m_filtering = !m_folderPath.isEmpty() && !m_masks.isEmpty() && whole != QLatin1String("*")
                  && whole != QLatin1String("*.*");
}

bool TVtCustomShellList::passesFilter(PCItemIDList item, bool isFolder) const
{
    if (!m_filtering || isFolder)
        return true;
    const QString name = lastComponent(GetDisplayName(m_shellFolder, item, nkForParsing));
    // Each mask on its own: a mask no name can match (one with a '/', say)
    // matches nothing and leaves the others working.
    for (const QString& mask : m_masks)
        if (platform::matchSpec(name, mask))
            return true;
    return false;
}

bool TVtCustomShellList::AcceptItem(PCItemIDList item)
{
    TVtExclusion exclusion = TVtExclusion::None;
    return admitItem(item, exclusion) && exclusion == TVtExclusion::None;
}

bool TVtCustomShellList::admitItem(PCItemIDList item, TVtExclusion& exclusion)
{
    using namespace platform;
    exclusion = TVtExclusion::None;
    const std::uint32_t attributes =
        m_shellFolder->attributesOf(item, kAcceptAttributes | SFGAO_STREAM | SFGAO_HIDDEN);
    bool accepted = Option(sloNonFilesystemAncestors) || (attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR));
    if (accepted && Option(sloHideFoldersWhenLinkedToTree) && ShellTree()
        && (attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM)) == (SFGAO_FOLDER | SFGAO_FILESYSTEM))
        accepted = false;
    if (!accepted)
        return false;
    const bool isFolder = (attributes & SFGAO_FOLDER)
                          && (Option(sloFilesCanBeFolders) || !(attributes & SFGAO_STREAM));
    if (!Option(sloShowHidden) && (attributes & SFGAO_HIDDEN))
        exclusion = TVtExclusion::Hidden;
    else if (!passesFilter(item, isFolder))
        exclusion = TVtExclusion::Filter;
    if (exclusion != TVtExclusion::None && !m_showExcluded)
        return false;
    if (OnAddItem)
        OnAddItem(this, m_shellFolder, m_folderList.get(), item, attributes & kAcceptAttributes, accepted);
    if (!accepted)
        exclusion = TVtExclusion::None;
    return accepted;
}

bool TVtCustomShellList::admitCounted(PCItemIDList item, TVtExclusion& exclusion)
{
    const bool admitted = admitItem(item, exclusion);
    // Items left out for other reasons (OnAddItem, the options) are not
    // the user's to bring back, so they are not counted.
    if (admitted || exclusion != TVtExclusion::None)
        countItem(exclusion);
    return admitted;
}

void TVtCustomShellList::countItem(TVtExclusion exclusion)
{
    switch (exclusion) {
    case TVtExclusion::None: ++m_counts.Items; break;
    case TVtExclusion::Filter: ++m_counts.Filtered; break;
    case TVtExclusion::Hidden: ++m_counts.Hidden; break;
    }
}

void TVtCustomShellList::SetShowExcluded(bool show)
{
    if (m_showExcluded == show)
        return;
    m_showExcluded = show;
    if (m_shellFolder)
        FillList();
}

TVtShellListItem* TVtCustomShellList::addShellItem(platform::IdListPtr relative)
{
    using namespace platform;
    auto* item = static_cast<TVtShellListItem*>(addItem());
    PCItemIDList list = relative.get();
    item->SetShellData(std::make_unique<TVtShellListData>(this, relative.release()));
    item->setCaption(item->ShellData()->DisplayName());
    const std::uint32_t attributes = m_shellFolder->attributesOf(list, SFGAO_SHARE | SFGAO_LINK | SFGAO_HIDDEN);
    if (attributes & SFGAO_SHARE)
        item->setOverlayIndex(SharedOverlayIndex());
    else if (attributes & SFGAO_LINK)
        item->setOverlayIndex(LinkOverlayIndex());
    if (attributes & SFGAO_HIDDEN)
        item->setCut(true);
    // The cells come when the item is first drawn in the details.
    return item;
}

void TVtCustomShellList::deleteShellItem(framework::ListItem* item)
{
    if (OnDeleteItem)
        OnDeleteItem(this, item, static_cast<TVtShellListItem*>(item)->ShellData());
    deleteItem(item);
}

void TVtCustomShellList::clearItems()
{
    if (OnDeleteItem)
        for (int row = 0; row < count(); ++row)
            OnDeleteItem(this, item(row), static_cast<TVtShellListItem*>(item(row))->ShellData());
    clear();
}

void TVtCustomShellList::RefreshList()
{
    if (RefreshHeld()) {
        m_refreshPending = true;
        return;
    }
    if (count() == 0 || !m_shellFolder) {
        FillList();
        return;
    }
    if (IsLoading())
        return;  // the listing under way shows the folder as it is
    startListing(true, shell::FolderLister::Reading::Fresh);
}

void TVtCustomShellList::mergeListed(std::vector<platform::IdListPtr> fresh)
{
    BusyCursor busy;
    FillBracket bracket(this);
    prepareFilter();
    // Names decide which object is meant: in a file-system folder the bytes
    // of the items (the exact name) order them, elsewhere the folder does.
    TVtPidlList shown;
    shown.SetDuplicates(dupAccept);
    if (m_folderPath.isEmpty())
        shown.SetShellFolder(m_shellFolder);
    shown.SetCapacity(count());
    for (int row = 0; row < count(); ++row)
        if (TVtShellListData* data = ItemData(row))
            shown.AddObject(const_cast<PItemIDList>(data->RelIdList()), item(row));
    // Sorted once, then matched by binary search: no insertion or removal
    // in the middle, which at 100,000 items would move memory quadratically.
    shown.SetSorted(true);
    std::vector<bool> stays(std::size_t(shown.Count()), false);
    std::vector<platform::IdListPtr> added;
    m_counts = {};
    for (auto& relative : fresh) {
        const int index = shown.IndexOf(relative.get());
        if (index >= 0) {
            stays[std::size_t(index)] = true;
            countItem(static_cast<TVtShellListItem*>(shown.Object(index))->Exclusion());
        } else {
            added.push_back(std::move(relative));
        }
    }
    // Objects that are not shown come back from every listing: only those
    // the list takes count as added.
    std::vector<std::pair<platform::IdListPtr, TVtExclusion>> admitted;
    try {
        for (auto& relative : added) {
            TVtExclusion exclusion = TVtExclusion::None;
            if (admitCounted(relative.get(), exclusion))
                admitted.emplace_back(std::move(relative), exclusion);
        }
    } catch (const framework::Exception& e) {
        framework::showErrorBox(QStringLiteral("Exception in AddNewShellItem: ") + e.message());
        throw;
    }
    std::vector<framework::ListItem*> gone;
    for (int i = 0; i < shown.Count(); ++i)
        if (!stays[std::size_t(i)])
            gone.push_back(static_cast<framework::ListItem*>(shown.Object(i)));
    if (gone.empty() && admitted.empty())
        return;
    // The update bracket resets the views: the items that stay keep their
    // selection and focus through it.
    std::vector<framework::ListItem*> selected = selectedItems();
    framework::ListItem* focused = focusedItem();
    if (!gone.empty()) {
        const std::unordered_set<framework::ListItem*> goneSet(gone.begin(), gone.end());
        selected.erase(std::remove_if(selected.begin(), selected.end(),
                                      [&](framework::ListItem* item) { return goneSet.count(item) > 0; }),
                       selected.end());
        if (goneSet.count(focused))
            focused = nullptr;
    }
    {
        UpdateBracket update(this);
        for (framework::ListItem* item : gone)
            deleteShellItem(item);
        for (auto& [relative, exclusion] : admitted)
            addShellItem(std::move(relative))->SetExclusion(exclusion);
    }
    SortList();
    if (focused)
        focused->setFocused(true);
    for (framework::ListItem* item : selected)
        item->setSelected(true);
}

bool TVtCustomShellList::IsLoading() const { return m_lister.Active() && !m_lister.Finished(); }

void TVtCustomShellList::startListing(bool merge, shell::FolderLister::Reading reading)
{
    m_listed.clear();
    m_listingError = 0;
    m_listingMerges = merge;
    shell::FolderLister::Handlers handlers;
    handlers.items = [this](shell::FolderLister::Batch& batch) {
        m_listed.reserve(m_listed.size() + batch.size());
        for (platform::IdListPtr& item : batch)
            m_listed.push_back(std::move(item));
        if (m_banner && !m_listingNow)
            m_banner->CountItems(int(m_listed.size()));
    };
    // What ends inside List is taken below, where a handler's exception
    // reaches the caller as it always did.
    handlers.done = [this](int error) {
        m_listingError = error;
        if (!m_listingNow)
            listingDone();
    };
    handlers.outdated = [this] { framework::guarded([this] { folderChangeHeard(); }); };
    m_listingNow = true;
    try {
        m_lister.List(m_folderList.get(), enumFlags(), std::move(handlers), reading);
    } catch (...) {
        m_listingNow = false;
        throw;
    }
    m_listingNow = false;
    if (m_lister.Finished()) {
        takeListed();
        return;
    }
    if (!merge) {
        if (!m_banner)
            m_banner = new controls::ListingBanner(this);
        // Stop keeps the list as it is: empty, the folder unread.
        m_banner->ShowLoading(lastComponent(m_folderPath), int(m_listed.size()), QString(), [this] {
            m_lister.Cancel();
            m_listed.clear();
        });
    }
}

void TVtCustomShellList::takeListed()
{
    std::vector<platform::IdListPtr> items = std::move(m_listed);
    m_listed.clear();
    const int error = m_listingError;
    if (m_listingMerges) {
        // A folder that cannot be read now keeps what it showed.
        if (error == 0)
            mergeListed(std::move(items));
        return;
    }
    // An unreadable folder is not an empty one.
    if (error != 0) {
        if (!m_banner)
            m_banner = new controls::ListingBanner(this);
        m_banner->ShowUnreadable(lastComponent(m_folderPath), error);
    } else if (m_banner) {
        m_banner->Dismiss();
    }
    prepareFilter();
    m_counts = {};
    addListed(items);
    m_listedWhole = error == 0;
}

void TVtCustomShellList::listingDone()
{
    framework::guarded([&] {
        if (m_listingMerges) {
            takeListed();
            return;
        }
        FillBracket bracket(this);
        {
            UpdateBracket update(this);
            takeListed();
        }
        finishFill();
    });
}

}  // namespace dialog
