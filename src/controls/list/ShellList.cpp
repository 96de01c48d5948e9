// TZavShellList: construction, the folder shown, the show options, the
// list's own history and the link hub's requests.
#include "controls/list/ShellList.h"

#include "framework/ErrorBox.h"
#include "platform/folders/SearchFolder.h"
#include "shell/ShellBrowserError.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace controls {

using namespace shell;

namespace {

// Two paths name the same folder: exact comparison (Linux names are
// case-sensitive), a trailing '/' ignored.
bool samePath(QString a, QString b)
{
    // Example: "/home/a//" and "/home/a" count as equal, "/" keeps its slash, and "/Home" differs
    // from "/home".
    while (a.size() > 1 && a.endsWith(QLatin1Char('/')))
        a.chop(1);
    while (b.size() > 1 && b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return a == b;
}

}  // namespace

TZavShellList::TZavShellList(QWidget* parent) : TZavBaseShellListView(parent)
{
    // Every row the model makes is a TZavShellListItem.
    model()->setItemFactory([] { return std::make_unique<TZavShellListItem>(); });
    // The browser shows no messages itself; SetOptions turns them on through kShowErrorMessages.
    Browser()->SetShowErrorMessages(false);
    Browser()->SetFileSystemOnly(false);
    SetViewStyle(framework::ViewStyle::Report);
    setMultiSelect(true);
    setItemColourHandler([this](const framework::ListItem& item) { return ItemColour(item); });

    // This is a single-shot timer, so UpdateTimerFired runs once per start, kUpdateDelayMs later.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(kUpdateDelayMs);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] { framework::guarded([&] { UpdateTimerFired(); }); });

    TZavShellChangeNotifier* notifier = ChangeNotifier();
    notifier->SetEventFilter(kListEventFilter);
    // Only this folder is watched, not its subfolders, and each event reaches ChangeHeard.
    notifier->SetRecursive(false);
    notifier->OnIdListChange = [this](TZavShellChangeNotifier*, TNotificationEvent event, PCItemIDList first,
                                      PCItemIDList second) { ChangeHeard(event, first, second); };
    SetAutomaticRefresh(true);

    connect(this, &framework::ListView::selectionChanged, this,
            [this] { framework::guarded([&] { SelectionTouched(); }); });
    connect(this, &framework::ListView::viewStyleChanged, this,
            [this] { framework::guarded([&] { AskDetailsOfDrawnItems(); }); });
    // A refill that had to wait for a caption edit runs once the editor
    // closes, whether the edit was taken or cancelled.
    auto watchEditor = [this] {
        QAbstractItemView* view = currentView();
        // A dynamic property marks a view whose delegate is already connected. Switching back to a
        // view style then does not connect it twice.
        if (!view || view->property("zavEditWatched").toBool())
            return;
        view->setProperty("zavEditWatched", true);
        // The connection is queued so the check runs after the editor has closed and isEditing
        // reflects that.
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this] {
                    framework::guarded([&] {
                        // The flag is cleared before the refill, so each waiting refill runs once.
                        if (m_refreshAfterEdit && !isEditing()) {
                            m_refreshAfterEdit = false;
                            FullRefresh();
                        }
                    });
                },
                Qt::QueuedConnection);
    };
    watchEditor();
    connect(this, &framework::ListView::viewStyleChanged, this, watchEditor);

    setEditingHandler([this](framework::ListItem& item) { return MayEditItem(item); });
    setEditedHandler([this](framework::ListItem& item, QString& text) { return CaptionEdited(item, text); });
    setToolTipHandler([this](const framework::ListItem& item) {
        return ItemHint(const_cast<framework::ListItem&>(item));
    });
    // This is hooked again on each view style change, because currentView can change with the
    // style.
    HookCommandView(currentView());
    connect(this, &framework::ListView::viewStyleChanged, this, [this] { HookCommandView(currentView()); });
}

TZavShellList::~TZavShellList()
{
    // Both flags are set before the listing and the work are stopped.
    m_busy = true;
    m_destroying = true;
    StopListing();
    CancelAllWork();
    m_updateTimer.stop();
    // The list leaves its hub before clear(), so no hub news reaches a list that is being emptied.
    SetShellLink(nullptr);
    clear();  // items go while the list can still answer them
    // m_folderIdList belongs to the list and is freed last.
    IDListFree(m_folderIdList);
}

// ---- Folder ----------------------------------------------------------------------

QString TZavShellList::Path() const { return Browser()->Folder(); }

bool TZavShellList::MayShow(PCItemIDList folder) const
{
    const TZavShellLink* hub = ShellLink();
    // Without a hub, every folder may be shown.
    return !hub || hub->MayShowFolder(folder);
}

bool TZavShellList::MayShowPath(const QString& path) const
{
    // Without a handler, no identifier list is built at all.
    if (!ShellLink() || !ShellLink()->OnMayShowFolder)
        return true;
    // The path is resolved with answers from memory only, so the question does not touch a slow
    // volume.
    const PItemIDList list = FolderIDListFromPath(path, platform::SlowVolumeAnswers::FromMemory);
    // A path that names nothing is the browser's to refuse.
    const bool may = !list || MayShow(list);
    // The list is freed whatever the answer; it was only needed for the question.
    IDListFree(list);
    return may;
}

void TZavShellList::SetPath(const QString& path)
{
    // The same path with more than one row already shown is skipped; a list with at most one row
    // is loaded again.
    if (samePath(path, Path()) && count() > 1)
        return;
    if (!MayShowPath(path))
        return;
    // A browser error is shown only when the option allows it. The path change is still announced
    // and the list refilled either way.
    try {
        Browser()->SetFolder(path);
    } catch (const EShellBrowserError& error) {
        if (Option(kShowErrorMessages))
            framework::showErrorBox(error.message());
    }
    NotifyPathChanged();
    FullRefresh();
}

bool TZavShellList::ShowFolderApart(PCItemIDList folder)
{
    // A refused or null folder returns false. Otherwise the result tells whether the list really
    // ended up on that folder.
    if (!folder || !MayShow(folder))
        return false;
    FolderChanged(folder);
    return m_folderIdList && IDListEqual(m_folderIdList, folder);
}

bool TZavShellList::ShowsSearch() const
{
    platform::SearchSpec spec;
    // The spec is only an out parameter; the answer is whether the current folder is a search
    // folder.
    return m_folderIdList && platform::SearchFolder::specOf(m_folderIdList, spec);
}

TZavShellFolder TZavShellList::SpecialFolder() const
{
    const TZavShellFolder folder = Browser()->SpecialFolder();
    // A drives answer while a path is shown is reported as a file-system folder.
    return folder == SF_DRIVES && !Path().isEmpty() ? SF_FILESYSTEMFOLDER : folder;
}

void TZavShellList::SetSpecialFolder(TZavShellFolder folder)
{
    // SF_FILESYSTEMFOLDER is not passed to the browser, yet the path change is still announced and
    // the list refilled.
    if (folder != SF_FILESYSTEMFOLDER)
        Browser()->SetSpecialFolder(folder);
    NotifyPathChanged();
    FullRefresh();
}

QString TZavShellList::Filter() const { return Browser()->Filter(); }

void TZavShellList::SetFilter(const QString& filter)
{
    // An unchanged filter does not refill the list.
    if (filter == Filter())
        return;
    Browser()->SetFilter(filter);
    FullRefresh();
}

bool TZavShellList::FileSystemOnly() const { return Browser()->FileSystemOnly(); }

void TZavShellList::SetFileSystemOnly(bool on)
{
    Browser()->SetFileSystemOnly(on);
    FullRefresh();
}

void TZavShellList::BindFolderList()
{
    IDListFree(m_folderIdList);
    // The old list is freed before the browser's list replaces it.
    m_folderIdList = Browser()->FolderIDList();
    const QString slowVolume = FolderLister::SlowVolumeOf(m_folderIdList);
    // A non-empty slow-volume name marks the folder as slow and becomes the work volume; an empty
    // name means the folder is not slow.
    m_slowFolder = !slowVolume.isEmpty();
    SetWorkVolume(slowVolume);
}

void TZavShellList::ShowFolder(PItemIDList folder)
{
    // ShowFolder owns folder and frees it on refusal, on success, and when SetFolderIDList throws;
    // in that case the exception is rethrown.
    if (!MayShow(folder)) {
        IDListFree(folder);
        return;
    }
    try {
        Browser()->SetFolderIDList(folder);
    } catch (...) {
        IDListFree(folder);
        throw;
    }
    IDListFree(folder);
    NotifyPathChanged();
    FullRefresh();
}

// ---- Show options ------------------------------------------------------------------

void TZavShellList::SetOptions(std::uint16_t options)
{
    if (options == m_options)
        return;
    m_options = options;
    // The browser's messages follow the kShowErrorMessages bit.
    Browser()->SetShowErrorMessages(options & kShowErrorMessages);
    // The list is refilled unless kNoFillOnStartup is set and the list was never filled.
    if (!(options & kNoFillOnStartup) || m_everFilled)
        FullRefresh();
}

void TZavShellList::SetShowFolders(bool on)
{
    if (on == m_showFolders)
        return;
    m_showFolders = on;
    FullRefresh();
}

void TZavShellList::SetShowParentFolder(bool on)
{
    if (on == m_showParentFolder)
        return;
    m_showParentFolder = on;
    FullRefresh();
}

void TZavShellList::SetShowOverlayIcons(bool on)
{
    if (on == m_showOverlayIcons)
        return;
    m_showOverlayIcons = on;
    FullRefresh();
}

void TZavShellList::SetAutomaticRefresh(bool on)
{
    TZavBaseShellListView::SetAutomaticRefresh(on);
    // A pending delayed update is dropped when automatic refresh is switched off.
    if (!on)
        m_updateTimer.stop();
}

// ---- Folder changes --------------------------------------------------------------

void TZavShellList::NotifyPathChanged()
{
    clearSelection();
    // The new folder goes into the history unless the move came from the history itself. When Add
    // returns false, the copy is freed here.
    if (!m_movingInHistory) {
        PItemIDList copy = Browser()->FolderIDList();
        if (!m_history.Add(copy))
            IDListFree(copy);
    }
    if (TZavShellLink* hub = ShellLink()) {
        // The hub gets its own copy, which is freed after the call or when the call throws.
        PItemIDList copy = Browser()->FolderIDList();
        try {
            hub->NotifyFolderChanged(this, copy);
        } catch (...) {
            IDListFree(copy);
            throw;
        }
        IDListFree(copy);
    }
    DropHeaderMenu();
    if (OnPathChanged)
        OnPathChanged(this);
}

void TZavShellList::FolderChanged(PCItemIDList folder)
{
    // A null folder, or the one already shown, needs nothing; this also ends echoes from other
    // controls.
    if (!folder || (m_folderIdList && IDListEqual(folder, m_folderIdList)))
        return;
    try {
        DropHeaderMenu();
        ColumnMap.fill(0);
        // Here the folder being left is recorded in the history, unless the move came from the
        // history.
        if (!m_movingInHistory && m_folderIdList) {
            PItemIDList left = IDListClone(m_folderIdList);
            if (!m_history.Add(left))
                IDListFree(left);
        }
        // No NotifyPathChanged is called here, so the hub is not told again about news it
        // delivered.
        Browser()->SetFolderIDList(folder);
        clearSelection();
        if (OnPathChanged)
            OnPathChanged(this);
        FullRefresh();
    } catch (...) {
        // The hub's news never fail: the list shows nothing instead.
        clear();
    }
}

void TZavShellList::SelectionChanged(PCItemIDList folder, PCItemIDList item)
{
    FolderChanged(folder);
    clearSelection();
    // The item is looked up only after the folder change; an unknown or null item leaves nothing
    // current.
    if (TZavShellListItem* found = item ? ItemOfPidl(item) : nullptr)
        makeCurrent(found);
}

bool TZavShellList::GoUp()
{
    TZavShellLink* hub = ShellLink();
    // There is no move when the hub forbids parent folders, when no folder is known, or when the
    // folder's list has no entries.
    if ((hub && !hub->ParentFolderAllowed()) || !m_folderIdList || IDListCount(m_folderIdList) == 0)
        return false;
    // The folder just left is selected in its parent, as file managers do.
    QString left = Path();
    while (left.size() > 1 && left.endsWith(QLatin1Char('/')))
        left.chop(1);
    // Example: "/home/a/docs/" gives "docs".
    left = left.mid(left.lastIndexOf(QLatin1Char('/')) + 1);
    // The parent is the folder's list without its last entry.
    ShowFolder(IDListCloneFirst(m_folderIdList, IDListCount(m_folderIdList) - 1));
    // For "/" the name is empty and nothing is selected.
    if (!left.isEmpty())
        SetSelectedFiles({left});
    return true;
}

void TZavShellList::MoveInHistory(int steps)
{
    // A handler takes the move over completely, and the list's own history is not touched.
    if (OnMoveInHistory) {
        OnMoveInHistory(this, steps);
        return;
    }
    if (m_history.Count() == 0)
        return;
    const int from = m_history.CurrentIndex();
    // Negative steps go back and positive ones go forward.
    if (steps < 0)
        m_history.Back(-steps);
    else
        m_history.Forward(steps);
    if (!MayShow(m_history.Current())) {
        // A refused folder puts the history back at its earlier index.
        m_history.SetCurrentIndex(from);
        return;
    }
    m_movingInHistory = true;
    // While the flag is set, FolderChanged and NotifyPathChanged add nothing to the history; it is
    // reset on both exits.
    try {
        FolderChanged(m_history.Current());
        NotifyPathChanged();
    } catch (...) {
        m_movingInHistory = false;
        throw;
    }
    m_movingInHistory = false;
}

}  // namespace controls
