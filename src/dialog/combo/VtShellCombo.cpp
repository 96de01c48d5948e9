/*
 * Builds and keeps the look-in combo's entries. Fill clears the entries and calls AddLevel from
 * the desktop. AddLevel lists each level's child folders, sorted by that folder's own comparison,
 * and recurses into Computer. For the entry on the selected folder's path, it adds the chain of
 * folders below it and records the final one as the entry to select. Entries off that chain get
 * their name and picture when the delegate first paints them. While the Ignore guard holds
 * m_ignoreChanges above zero, FolderChanged does nothing, so the combo's own refills and the
 * linked view's replies cannot loop back.
 */
#include "dialog/combo/VtShellCombo.h"

#include "dialog/viewbase/VtViewLink_p.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "platform/changes/ChangeService.h"
#include "platform/filetypes/IconStore.h"
#include "platform/namespace/ShellConstants.h"
#include "shell/PathText.h"

#include <QAbstractItemView>
#include <utility>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>

namespace dialog {

namespace {

// Item data role that holds an entry's indent level; the delegate multiplies it by ItemIndent to
// get the pixel offset.
constexpr int kIndentRole = Qt::UserRole + 1;

// Draws an entry at its indent, giving it its name and picture first.
class IndentedEntryDelegate : public QStyledItemDelegate {
public:
    explicit IndentedEntryDelegate(TVtCustomShellCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Resolving here is what makes entries lazy: the first paint fetches the name and picture.
        // It runs guarded so that a failure cannot escape the paint event.
        framework::guarded([&] { m_combo->ResolveEntry(index.row()); });
        QStyleOptionViewItem indented = option;
        // For example, indent 2 with the default 12-pixel ItemIndent draws the entry 24 pixels in.
        indented.rect.adjust(index.data(kIndentRole).toInt() * m_combo->ItemIndent(), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

private:
    TVtCustomShellCombo* m_combo;
};

QIcon smallIcon(int index)
{
    return QIcon(platform::IconStore::instance().pixmap(index, platform::IconStore::kSmallSize));
}

// Scope guard that raises a counter on entry and lowers it on exit. Guards can nest; FolderChanged
// only acts when the count is back to zero.
struct Ignore {
    int& count;
    explicit Ignore(int& c) : count(c) { ++count; }
    ~Ignore() { --count; }
};

}  // namespace

TVtCustomShellCombo::TVtCustomShellCombo(QWidget* parent) : QComboBox(parent)
{
    hookLink();
    setAccessibleName(QStringLiteral("Look in"));
    setItemDelegate(new IndentedEntryDelegate(this));
    setMaxVisibleItems(8);
    // The locator's change callback is the way every folder change reaches FolderChanged. The
    // destructor clears it before the entries go.
    m_selectedFolder.OnChange = [this] { FolderChanged(); };
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { framework::guarded([this, index] { entryChosen(index); }); });
    // Volumes come and go under Computer: a filled list of entries follows.
    using namespace platform::shcne;
    // Each report is counted, even when no refill follows.
    m_volumeWatchId = platform::ChangeService::instance().registerWatch(
        this, QString(), false, DRIVEADD | DRIVEREMOVED | MEDIAINSERTED | MEDIAREMOVED,
        [this](const platform::ChangeReportPtr&) {
            framework::guarded([this] {
                ++m_volumeChanges;
                // An unfilled combo fills later anyway, and while loading is on, SetLoading(false)
                // refills.
                if (!m_filled || m_loading)
                    return;
                ValidateDrives();
                DriveValidationPause pause;
                Fill();
            });
        });
}

TVtCustomShellCombo::~TVtCustomShellCombo()
{
    // std::exchange zeroes the stored id at the same time as deregistering it.
    platform::ChangeService::instance().deregister(std::exchange(m_volumeWatchId, 0));
    m_selectedFolder.OnChange = nullptr;
    clearEntries();
}

TVtCustomShellList* TVtCustomShellCombo::ShellList() const
{
    return m_list ? m_list->list : nullptr;
}

TVtCustomShellTree* TVtCustomShellCombo::ShellTree() const
{
    return m_tree ? m_tree->tree : nullptr;
}

void TVtCustomShellCombo::SetShellList(TVtCustomShellList* list)
{
    // A combo links to a list or a tree, never both: a list is refused while a tree is linked, but
    // a null list still unlinks the current one.
    if (m_tree && list)
        return;
    // The old view is told to forget this combo before the new one is linked.
    if (m_list)
        m_list->askComboLinked(nullptr);
    m_list = VtViewLink::of(list);
    if (m_list)
        m_list->askComboLinked(m_link.get());
}

void TVtCustomShellCombo::SetShellTree(TVtCustomShellTree* tree)
{
    if (m_list && tree)
        return;
    if (m_tree)
        m_tree->askComboLinked(nullptr);
    m_tree = VtViewLink::of(tree);
    if (m_tree)
        m_tree->askComboLinked(m_link.get());
}

void TVtCustomShellCombo::hookLink()
{
    m_link = std::make_unique<VtViewLink>(this);
    // These are what a linked view may ask of the combo: show a folder through the locator, go up
    // n levels, or follow a tree node.
    m_link->showFolder = [this](PCItemIDList folder) { m_selectedFolder.SetIdList(folder); };
    m_link->goUp = [this](int n) { GoUp(n); };
    m_link->followNode = [this](framework::TreeNode* node) { FollowTreeNode(node); };
}

void TVtCustomShellCombo::SetLoading(bool loading)
{
    // While loading is on, nothing refills. When loading ends, the combo refills once and then
    // pushes the locator's folder to the linked tree (select and refresh) or else to the list.
    m_loading = loading;
    if (loading)
        return;
    {
        Ignore ignore(m_ignoreChanges);
        Fill();
    }
    if (m_tree) {
        m_tree->askSelectFromLocator(m_selectedFolder);
        m_tree->askRefresh();
    } else if (m_list) {
        m_list->askShowFolder(m_selectedFolder.IdList());
    }
}

void TVtCustomShellCombo::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    // Autofill happens only on a show that finds the combo unfilled and not loading.
    if ((m_options & scoAutofill) && !m_loading && !m_filled)
        framework::guarded([this] { Fill(); });
}

void TVtCustomShellCombo::showPopup()
{
    // Fits the drop-down list between the combo and the screen's bottom edge. For example, with
    // the combo's bottom at y 700, the screen's bottom at 1079 and rows 20 pixels high,
    // (1079-700-1)/20 gives 18 visible items; the result is never less than 1.
    if (m_autoDropDownCount && screen()) {
        const int bottom = mapToGlobal(QPoint(0, height())).y();
        const int itemHeight = std::max(1, view() ? view()->sizeHintForRow(0) : fontMetrics().height());
        setMaxVisibleItems(std::max(1, (screen()->geometry().bottom() - bottom - 1) / itemHeight));
    }
    // Reset here so that the deferred check in hidePopup only counts a choice made in this popup.
    m_chosenSincePopup = false;
    QComboBox::showPopup();
}

void TVtCustomShellCombo::hidePopup()
{
    // Only a popup that was actually visible can report a cancel.
    const bool wasShown = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (!wasShown)
        return;
    // A choice is reported after the list closes: whether one was made is
    // known on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        // entryChosen sets the flag when activated fires, which happens after the list has closed.
        if (!m_chosenSincePopup && OnSelEndCancel)
            framework::guarded([this] { OnSelEndCancel(this); });
    });
}

const TVtShellComboData* TVtCustomShellCombo::Entry(int i) const
{
    // An index out of range gives null, including -1 from an empty combo.
    return i >= 0 && i < EntryCount() ? m_entries[std::size_t(i)].get() : nullptr;
}

void TVtCustomShellCombo::clearEntries()
{
    // OnDeleteItem is called for each index while the entries still exist, so the handler can
    // still read Entry(i).
    for (int i = 0; i < EntryCount(); ++i)
        if (OnDeleteItem)
            OnDeleteItem(this, i);
    m_entries.clear();
    m_selectedEntry = -1;
    clear();
}

// Copies the parent list and the item, and builds the absolute list (just the item when there is
// no parent). The indent is stored in the item data role, and the entry is named at once only when
// resolve is set.
int TVtCustomShellCombo::addEntry(const ShellFolderPtr& parentFolder, PCItemIDList parentList, PCItemIDList item,
                                  int indent, bool resolve, bool addressBarName)
{
    auto data = std::make_unique<TVtShellComboData>();
    data->ParentFolder = parentFolder;
    data->ParentList.reset(CopyIdList(parentList));
    data->RelIdList.reset(CopyIdList(item));
    data->AbsIdList.reset(parentList ? ConcatIdLists(parentList, item) : CopyIdList(item));
    data->Indent = indent;
    const int row = EntryCount();
    // The Qt row and the m_entries index must stay in step: row is taken from EntryCount before
    // either one grows.
    addItem(QString());
    setItemData(row, indent, kIndentRole);
    m_entries.push_back(std::move(data));
    if (resolve) {
        TVtShellComboData& entry = *m_entries.back();
        entry.Resolved = true;
        QString text = GetDisplayName(parentFolder, item, nkInFolder);
        if (addressBarName) {
            platform::StrRet name;
            // Asks for the address-bar form of the in-folder name; if that call returns nonzero,
            // the plain name is kept.
            if (parentFolder->displayNameOf(item, platform::SHGDN_INFOLDER | platform::SHGDN_FORADDRESSBAR, name) == 0)
                text = shell::StrRetToText(item, name);
        }
        setItemText(row, text);
        setItemIcon(row, smallIcon(GetSystemImageIndex(entry.AbsIdList.get(), true)));
    }
    return row;
}

void TVtCustomShellCombo::ResolveEntry(int i)
{
    if (i < 0 || i >= EntryCount() || m_entries[std::size_t(i)]->Resolved)
        return;
    TVtShellComboData& entry = *m_entries[std::size_t(i)];
    entry.Resolved = true;
    // Only the desktop entry has indent 0, and it has no parent folder to be named in, so it gets
    // the absolute name.
    setItemText(i, entry.Indent == 0 ? GetAbsoluteDisplayName(entry.AbsIdList.get())
                                     : GetDisplayName(entry.ParentFolder, entry.RelIdList.get(), nkInFolder));
    setItemIcon(i, smallIcon(GetSystemImageIndex(entry.AbsIdList.get(), false)));
}

QString TVtCustomShellCombo::EntryText(int i)
{
    ResolveEntry(i);
    return itemText(i);
}

bool TVtCustomShellCombo::FilterItem(const ShellFolderPtr&, PCItemIDList, int, std::uint32_t, PCItemIDList)
{
    return true;
}

// target holds the selected folder's path one item per level, because AddLevel compares level k's
// children with target.Item(k-1).
void TVtCustomShellCombo::Fill()
{
    Ignore ignore(m_ignoreChanges);
    clearEntries();
    m_filled = true;
    TVtIdListArray target(m_selectedFolder.IdList());
    ShellFolderPtr desktop;
    // Binding a null list gives the desktop. A nonzero result is raised with the system's text.
    if (const int error = BindToFolder(nullptr, desktop))
        throw framework::Exception(shell::SysErrorText(error));
    // True while the path to the target is still being looked for; AddLevel clears it once the
    // target entry is placed.
    m_following = true;
    AddLevel(desktop, nullptr, target, -1);
    m_following = false;
    // When the target is not found (it was filtered out or is not under the desktop's folders),
    // the first entry, the desktop, is selected.
    if (m_selectedEntry < 0 && EntryCount() > 0)
        m_selectedEntry = 0;
    setCurrentIndex(m_selectedEntry);
}

void TVtCustomShellCombo::AddLevel(const ShellFolderPtr& folder, PCItemIDList parentList, TVtIdListArray& target,
                                   int depth)
{
    using namespace platform;
    // Looked up on each call so that Computer can be recognised among the desktop's children. If
    // it is missing, an error is raised with the ENOENT text.
    IdListPtr computer(SpecialFolderLocation(kComputerFolderNumber));
    if (!computer)
        throw framework::Exception(shell::SysErrorText(ENOENT));
    // Depth -1 marks the top call. The desktop itself is added at indent 0 with an empty relative
    // list and named at once. An empty target means the desktop is the selection. Its children
    // then follow at depth 1.
    if (depth == -1) {
        IdListPtr empty(idListEmpty());
        const int row = addEntry(folder, nullptr, empty.get(), 0, false, false);
        ResolveEntry(row);
        if (target.Count() == 0 && m_following) {
            m_selectedEntry = row;
            m_following = false;
        }
        depth = 1;
    }
    RefPtr<IdListEnumerator> enumerator;
    // Only folders are enumerated. An error or a null enumerator raises, with the EIO text when
    // there is no error code.
    if (const int error = folder->enumObjects(SHCONTF_FOLDERS, enumerator); error || !enumerator)
        throw framework::Exception(shell::SysErrorText(error ? error : EIO));
    std::vector<IdListPtr> items;
    while (IdListPtr item = enumerator->next())
        items.push_back(std::move(item));
    // A stable sort keeps enumeration order for items that compare equal.
    std::stable_sort(items.begin(), items.end(), [&folder](const IdListPtr& a, const IdListPtr& b) {
        return folder->compareIds(0, a.get(), b.get()) < 0;
    });
    const int targetCount = target.Count();
    for (const IdListPtr& item : items) {
        const std::uint32_t attributes = folder->attributesOf(item.get(), kEntryAttributes);
        // Without scoNonFilesystemAncestors, items that are neither in the file system nor hold
        // part of it are skipped.
        if (!(m_options & scoNonFilesystemAncestors) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
            continue;
        if (!FilterItem(folder, parentList, depth, attributes, item.get()))
            continue;
        const int level = depth - 1;
        // For example, take a target of Computer/Volume/Docs. At depth 1, Computer matches item 0,
        // but as Computer it gets no chain and following goes on. At depth 2, Volume matches item
        // 1, so a chain adds Docs at indent 3 as the final, selected entry.
        const bool onPath = m_following && level < targetCount
                            && folder->compareIds(0, item.get(), target.Item(level)) == 0;
        const bool last = onPath && level == targetCount - 1;
        const int row = addEntry(folder, parentList, item.get(), depth, last, false);
        const IdListPtr absolute(parentList ? ConcatIdLists(parentList, item.get()) : CopyIdList(item.get()));
        // Computer is recognised only among the desktop's direct children.
        const bool isComputer = depth == 1 && CompareIdLists(absolute.get(), computer.get()) == 0;
        if (onPath) {
            if (last) {
                m_selectedEntry = row;
            } else if (!isComputer) {
                // Only the path below, not its siblings.
                ShellFolderPtr levelFolder;
                // A failed bind leaves levelFolder null, so the chain loop does not run.
                BindToFolder(absolute.get(), levelFolder);
                IdListPtr levelList(CopyIdList(absolute.get()));
                for (int next = level + 1; next < targetCount && levelFolder; ++next) {
                    IdListPtr nextItem(shell::IDListClone(target.Item(next)));
                    // Only the final chain entry is named at once, with its address-bar name; the
                    // entries in between wait to be drawn.
                    const bool final = next == targetCount - 1;
                    const int chainRow
                        = addEntry(levelFolder, levelList.get(), nextItem.get(), next + 1, final, final);
                    if (final)
                        m_selectedEntry = chainRow;
                    IdListPtr deeper(ConcatIdLists(levelList.get(), nextItem.get()));
                    levelList = std::move(deeper);
                    ShellFolderPtr nextFolder;
                    // The final folder needs no binding; a failed bind on a middle level ends the
                    // chain there.
                    if (!final && BindToFolder(levelList.get(), nextFolder) != 0)
                        break;
                    levelFolder = nextFolder;
                }
            }
            if (last || !isComputer)
                m_following = false;
        }
        // Computer's children (the volumes) are always listed at depth 2 beneath it, whether or
        // not the path runs through Computer.
        if (isComputer) {
            ShellFolderPtr computerFolder;
            if (const int error = BindToFolder(computer.get(), computerFolder))
                throw framework::Exception(shell::SysErrorText(error));
            AddLevel(computerFolder, computer.get(), target, 2);
        }
    }
}

void TVtCustomShellCombo::entryChosen(int index)
{
    // Set even for an invalid index, so that hidePopup does not report a cancel.
    m_chosenSincePopup = true;
    const TVtShellComboData* entry = Entry(index);
    if (!entry)
        return;
    // OnSelEndOk runs before the locator changes.
    if (OnSelEndOk)
        OnSelEndOk(this);
    platform::IdListPtr chosen(shell::IDListClone(entry->AbsIdList.get()));
    // Setting the locator reaches FolderChanged through OnChange, which moves the linked view and
    // refills the combo.
    m_selectedFolder.SetIdList(chosen.get());
    // The desktop's empty list leaves a locator without a list; make sure
    // the combo shows the choice all the same.
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void TVtCustomShellCombo::FolderChanged()
{
    // Changes that arrive while a guard is up (during Fill or SetLoading, or the linked view's
    // reply below) are dropped, so an echo from the linked view does not loop.
    if (m_ignoreChanges > 0)
        return;
    {
        Ignore ignore(m_ignoreChanges);
        if (m_tree)
            m_tree->askSelectFromLocator(m_selectedFolder);
        else if (m_list)
            m_list->askShowFolder(m_selectedFolder.IdList());
    }
    // Runs after the guard is released; Fill sets its own guard.
    Fill();
}

void TVtCustomShellCombo::FollowTreeNode(framework::TreeNode* node)
{
    VtViewLink* tree = VtViewLink::ofNode(node);
    PCItemIDList folder = tree ? tree->askSelectedNodeFolder(node) : nullptr;
    // A node with no linked tree, or with no folder, is ignored.
    if (!folder)
        return;
    platform::IdListPtr list(shell::IDListClone(folder));
    m_selectedFolder.SetIdList(list.get());
    // The same folder again (a refresh) changes nothing, but a combo not
    // filled yet shows it now.
    if (!m_filled)
        Fill();
}

void TVtCustomShellCombo::FlushPendingSelection()
{
    if (m_tree)
        m_tree->askFlushDelayedSelection();
}

void TVtCustomShellCombo::GoUp(int n)
{
    const int selected = currentIndex();
    const TVtShellComboData* entry = Entry(selected);
    if (!entry)
        return;
    // For example, a selected entry at indent 3 with n 1 gives a limit of 3, so the nearest entry
    // above with indent 2 or less is taken; n 2 looks for indent 1 or less.
    const int limit = entry->Indent - n + 1;
    // If no row above has a smaller indent, as on the desktop, the locator is left unchanged.
    for (int i = selected - 1; i >= 0; --i) {
        if (m_entries[std::size_t(i)]->Indent < limit) {
            platform::IdListPtr list(shell::IDListClone(m_entries[std::size_t(i)]->AbsIdList.get()));
            m_selectedFolder.SetIdList(list.get());
            return;
        }
    }
}

}  // namespace dialog
