#include "app/FDFrame.h"

#include "app/ToolbarImages.h"
#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "framework/ListModel.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/text/TextServices.h"
#include "platform/text/VisibleName.h"
#include "platform/uiobjects/DocumentLauncher.h"
#include "platform/uiobjects/ReadOnlyCopy.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"
#include "shell/ShellBrowserError.h"
#include "widgets/VtLinkLabel.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <sys/stat.h>

using namespace controls;
using namespace widgets;

namespace app {

using framework::Align;
using framework::AlignLayout;
using framework::ViewStyle;

namespace {

constexpr int kToolBarHeight = 36;
constexpr int kPathPanelHeight = 21;
constexpr int kNoticeHeight = 30;  // two lines of the window font
const QSize kButtonSize(32, 36);

// The last name of a path, as the path bar shows a folder.
QString lastName(const QString& path)
{
    const QString trimmed = shell::WithoutTrailingSlash(path);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

bool sameOrBelow(const QString& path, const QString& root)
{
    return platform::posix::isSameOrBelow(platform::encodeFileName(shell::WithoutTrailingSlash(path)),
                                          platform::encodeFileName(shell::WithoutTrailingSlash(root)));
}

}  // namespace

TFDFrame::TFDFrame(QWidget* parent) : QWidget(parent), m_relay(std::make_shared<platform::ClosableRelay>())
{
    setObjectName(QStringLiteral("FDFrame"));
    setMinimumSize(80, 100);
    createComponents();
    // Makes sure a node exists for a hidden item of that name, should the
    // desktop have one; normally nothing happens, and rooting clears the
    // tree anyway.
    ShellTree->EnsurePathNode(QStringLiteral("My Hidden Item"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
    UpdateButtons();
}

TFDFrame::~TFDFrame()
{
    // Checks still running on a slow volume answer nobody.
    m_relay->close();
    // The list and tree go before their hub.
    delete ShellList;
    ShellList = nullptr;
    delete ShellTree;
    ShellTree = nullptr;
}

void TFDFrame::createComponents()
{
    new AlignLayout(this);
    ToolbarImages = CreateFrameToolbarImages(this);
    createToolbar();

    pathPanel = new TVtPanel(this);
    pathPanel->setObjectName(QStringLiteral("pathPanel"));
    pathPanel->setAlign(Align::Top, kPathPanelHeight);
    pathPanel->setAccessibleName(tr("Path"));

    noticeLabel = new TVtLabel(QString(), this);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noticeLabel->setFontColor(QColor(0x80, 0, 0));
    alignChild(noticeLabel, Align::Top, kNoticeHeight);
    noticeLabel->hide();

    // The panel's own entries for a document; the shell adds Open (the
    // default), Open With, Print, the clipboard, Move to Trash and the rest.
    ItemsMenu = new QMenu(this);
    ItemsMenu->setObjectName(QStringLiteral("ItemsMenu"));
    QAction* readOnly = ItemsMenu->addAction(tr("Open (&Read-Only)"));
    readOnly->setObjectName(QStringLiteral("openreadonly"));
    connect(readOnly, &QAction::triggered, this, [this] { framework::guarded([this] { OpenReadOnlySelected(); }); });
    QAction* edit = ItemsMenu->addAction(tr("&Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    connect(edit, &QAction::triggered, this, [this] { framework::guarded([this] { EditSelected(); }); });
    QAction* after = ItemsMenu->addSeparator();
    connect(ItemsMenu, &QMenu::aboutToShow, this, [this, readOnly, edit, after] {
        const bool document = !SelectedDocumentPath().isEmpty();
        readOnly->setVisible(document);
        edit->setVisible(document);
        after->setVisible(document);
    });
    DropMenu = new QMenu(this);
    DropMenu->setObjectName(QStringLiteral("DropMenu"));
    DropMenu->setDefaultAction(DropMenu->addAction(tr("&Copy the File")));
    DropMenu->addAction(tr("Create a &Shortcut"));

    createShellControls();
    createAddComponents();
    createSearchBar();
}

void TFDFrame::createToolbar()
{
    ToolBar1 = new TVtToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAlign(Align::Top, kToolBarHeight);
    ToolBar1->setImages(ToolbarImages);
    ToolBar1->setButtonSize(kButtonSize);
    ToolBar1->setShowCaptions(false);

    auto button = [this](const char* name, const QString& hint, int image, const QString& caption,
                         std::function<void()> handler, TVtToolButtonStyle style = TVtToolButtonStyle::tbsButton) {
        TVtToolButton* b = ToolBar1->addButton(QLatin1String(name), hint, image, caption, style);
        connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { framework::guarded(handler); });
        return b;
    };
    const auto check = TVtToolButtonStyle::tbsCheck;
    tbbMoveBack = button("tbbMoveBack", tr("Back"), 32, tr("Back"), [this] { ShellTree->MoveInHistory(-1); });
    tbbMoveForward =
        button("tbbMoveForward", tr("Forward"), 34, tr("Forward"), [this] { ShellTree->MoveInHistory(1); });
    ToolBar1->addSeparator();
    tbbGoUp = button("tbbGoUp", tr("Parent Folder"), 12, tr("Go Up"), [this] { ShellTree->GoUp(); });
    tbbNewFolder = button("tbbNewFolder", tr("Create a New Folder"), 14, QStringLiteral("NewFolderButton"),
                          [this] { NewFolderButtonClick(); });
    ToolBar1->addSeparator();
    tbbAdd = button("tbbAdd", tr("Add a new File"), 50, QString(), [this] { PostAddFiles(); });
    tbbOpen = button("tbbOpen", tr("Open this File (Read-Only)"), 48, QString(), [this] { OpenReadOnlySelected(); });
    tbbEdit = button("tbbEdit", tr("Edit this File (Read-Write)"), 2, QString(), [this] { EditSelected(); });
    ToolBar1->addSeparator();
    tbbDelete = button("tbbDelete", tr("Delete the Currently Selected File or Folder"), 6,
                       QStringLiteral("DeleteButton"), [this] { DeleteButtonClick(); });
    ToolBar1->addSeparator();
    tbbViewThumbnails = button("tbbViewThumbnails", tr("Show Thumbnails"), 42, tr("Thumbnails"),
                               [this] { SelectThumbnails(true); }, check);
    tbbIcons = button("tbbIcons", tr("Show Icons"), 36, tr("Icons"), [this] { SelectViewStyle(ViewStyle::Icon); },
                      check);
    tbbListView =
        button("tbbListView", tr("Show List"), 38, tr("List"), [this] { SelectViewStyle(ViewStyle::List); }, check);
    tbbReportView = button("tbbReportView", tr("Show Details"), 30, tr("Details"),
                           [this] { SelectViewStyle(ViewStyle::Report); }, check);
    tbbMoveBack->setEnabled(false);
    tbbMoveForward->setEnabled(false);
}

void TFDFrame::createShellControls()
{
    ShellLink = new TZavShellLink(this);
    ShellLink->setObjectName(QStringLiteral("ShellLink"));
    ShellLink->OnMayShowFolder = [this](shell::PCItemIDList folder) { return MayShowFolder(folder); };

    ShellTree = new TZavShellTree(this);
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    ShellTree->hide();
    ShellTree->setIndent(19);
    ShellTree->SetShellLink(ShellLink);
    ShellTree->OnChange = [this](TZavShellTree*, framework::TreeNode* node) { ShellTreeChange(node); };

    ShellList = new TZavShellList(this);
    ShellList->setObjectName(QStringLiteral("ShellList"));
    alignChild(ShellList, Align::Client);
    ShellList->SetFilter(QStringLiteral("*"));
    ShellList->SetShowParentFolder(true);
    ShellList->SetShowHint(true);
    ShellList->SetOptions((ShellList->Options() & ~(kShowNethood | kShowRecycleBin)) | kColorCompressed |
                          kColorEncrypted);
    ShellList->SetCopyMode(cmCopy);
    ShellList->SetViewStyle(ViewStyle::Icon);
    connect(ShellList, &framework::ListView::viewStyleChanged, this,
            [this] { framework::guarded([this] { ShowViewButtons(); }); });
    ShowViewButtons();
    ShellList->PopupMenu = ItemsMenu;
    ShellList->SetShellLink(ShellLink);
    // The list's folder vanished with nothing allowed above it, or it is
    // read afresh (F5): whether the record folder itself is still there.
    ShellList->OnFolderLost = [this](TZavShellList*) { QueueRecordCheck(); };
    ShellList->OnBeforeFullRefresh = [this](TZavShellList*) { QueueRecordCheck(); };
    // Every drop onto the list is carried out by the list itself.
    ShellList->OnBeforeShellDrop = [](TZavShellList*, TZavShellListItem*, const QStringList&, bool& execute,
                                      Qt::KeyboardModifiers) { execute = true; };
    connect(ShellList, &framework::ListView::selectionChanged, this, [this] {
        framework::guarded([this] {
            UpdateButtons();
            if (OnListChange)
                OnListChange(this);
        });
    });
    // The selected items themselves change too (renamed, deleted, written
    // from outside): whoever shows them hears it once the list settled.
    framework::ListModel* model = ShellList->model();
    auto itemsChanged = [this] { QueueListChange(); };
    connect(model, &QAbstractItemModel::rowsRemoved, this, itemsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, itemsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, itemsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
        // Pictures arrive in batches all the time and are no news; a text
        // is, when it is a selected row's.
        if (m_listChangeQueued || ShellList->selectedCount() == 0 || roles == QList<int>{Qt::DecorationRole})
            return;
        for (const framework::RowRange& range : ShellList->selectedRanges())
            if (range.first <= last.row() && first.row() <= range.last) {
                QueueListChange();
                return;
            }
    });
    ShellList->OnMoveInHistory = [this](TZavShellList*, int steps) { ShellTree->MoveInHistory(steps); };
}

void TFDFrame::QueueListChange()
{
    if (m_listChangeQueued)
        return;
    m_listChangeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_listChangeQueued = false;
        framework::guarded([this] {
            UpdateButtons();
            if (OnListChange)
                OnListChange(this);
        });
    });
}

// ---- Rooting and the current folder ---------------------------------------------

void TFDFrame::SetRootPath(const QString& path)
{
    {
        // While the tree roots itself the list follows it: nothing to ask.
        struct Flag {
            bool& flag;
            bool was;
            ~Flag() { flag = was; }
        } rerooting{m_rerooting, std::exchange(m_rerooting, true)};
        ShellTree->SetRootedAtFileSystemFolder(path);
    }
    m_rootPath = path;
    RememberRecord();
    ApplyCurrentPath(path);
}

void TFDFrame::SetGoneRootPath(const QString& path)
{
    m_rootPath = path;
    m_recordIdentity = FolderIdentity();
    // Unrooted, the list would offer a way up to wherever the tree starts.
    ShellLink->SetParentFolderAllowed(false);
    ShellList->clear();
    SayRecordGone();
}

void TFDFrame::RememberRecord()
{
    m_recordGone = false;
    m_checkedInside.clear();
    m_checking.clear();
    // On a slow volume nothing is asked here; a rename there is followed
    // only as the tree hears it.
    m_recordIdentity = shell::FolderLister::SlowVolumeOf(m_rootPath).isEmpty() ? identityOf(m_rootPath)
                                                                               : FolderIdentity();
}

void TFDFrame::SetTitle(const QString& title)
{
    m_title = title;
    RebuildPathBar();
}

QStringList TFDFrame::PathNodes() const
{
    QStringList texts;
    for (const PathEntry& e : m_pathNodes)
        texts.append(e.text);
    return texts;
}

void TFDFrame::ShellTreeChange(framework::TreeNode* node)
{
    // The tree rooted itself again: it followed the record folder's rename.
    const QString rooted = ShellTree->RootedAtFileSystemFolder();
    if (!m_rerooting && !m_rootPath.isEmpty() && !rooted.isEmpty() && rooted != m_rootPath)
        RecordMoved(rooted);
    if (TZavShellTreeNode* selected = ShellTree->SelectedNode())
        ApplyCurrentPath(ShellTree->NodePath(selected));
    m_folderLevel = node ? node->level() : -1;
    if (ShellTree->RootGone()) {
        QueueRecordCheck();
    } else {
        m_recordGone = false;
        ClearNotice();
    }
    UpdateButtons();
}

void TFDFrame::ApplyCurrentPath(const QString& path)
{
    if (path == m_currentPath)
        return;
    m_currentPath = path;
    RebuildPathNodes();
    RebuildPathBar();
}

void TFDFrame::RebuildPathNodes()
{
    m_pathNodes.clear();
    for (framework::TreeNode* n = ShellTree->SelectedNode(); n; n = n->parent())
        m_pathNodes.prepend({n->text(), n});
    m_displayPath.clear();
    for (const PathEntry& e : m_pathNodes)
        m_displayPath += e.text + PathSeparator().trimmed();
}

void TFDFrame::RebuildPathBar()
{
    // The old labels leave the bar at once but are freed only later: the
    // rebuild may run inside the click of one of them.
    const QList<QWidget*> old = pathPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        (*it)->hide();
        pathPanel->alignLayout()->removeWidget(*it);
        (*it)->setParent(nullptr);
        (*it)->deleteLater();
    }
    auto place = [this](TVtLabel* label) {
        label->setParent(pathPanel);
        alignChild(label, Align::Left, label->sizeHint().width());
        label->show();
    };
    for (int i = 0; i < m_pathNodes.size(); ++i) {
        auto* lead = new TVtLabel(i == 0 ? PathBarLead() : PathSeparator());
        lead->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(lead);
        const PathEntry& entry = m_pathNodes[i];
        if (i == m_pathNodes.size() - 1) {
            auto* last = new TVtLabel(platform::visibleName(entry.text));
            last->setBold(true);
            last->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            place(last);
        } else {
            auto* link = new TVtLinkLabel(platform::visibleName(entry.text));
            framework::TreeNode* node = entry.node;
            connect(link, &TVtLabel::clicked, this, [this, node] {
                // The node may have gone with its folder since the bar was made.
                if (ShellTree->IsNodeValid(node))
                    ShellTree->select(node);
            });
            place(link);
        }
    }
}

void TFDFrame::UpdateButtons()
{
    tbbMoveForward->setEnabled(ShellTree->CanMoveInHistory(1));
    tbbMoveBack->setEnabled(ShellTree->CanMoveInHistory(-1));
    tbbGoUp->setEnabled(m_folderLevel > 0);
    const int n = SelectedCount();
    tbbOpen->setEnabled(n == 1);
    tbbEdit->setEnabled(n == 1 && !SelectedDocumentPath().isEmpty());
    tbbDelete->setEnabled(n > 0);
}

// ---- Views -------------------------------------------------------------------------

void TFDFrame::SelectThumbnails(bool on)
{
    ShellList->SetThumbnails(on);
    ShowViewButtons();
}

void TFDFrame::SelectViewStyle(ViewStyle style)
{
    SelectThumbnails(false);
    ShellList->SetViewStyle(style);
    if (style == ViewStyle::Report)
        ShellList->update();
    ShowViewButtons();
}

void TFDFrame::ShowViewButtons()
{
    // The view may change from the list's own menu too: the buttons show
    // what the list shows, exactly one of them down.
    TVtToolButton* current = nullptr;
    if (ShellList->ThumbnailView())
        current = tbbViewThumbnails;
    else if (ShellList->viewStyle() == ViewStyle::Report)
        current = tbbReportView;
    else if (ShellList->viewStyle() == ViewStyle::List || ShellList->viewStyle() == ViewStyle::SmallIcon)
        current = tbbListView;
    else
        current = tbbIcons;
    for (TVtToolButton* b : {tbbViewThumbnails, tbbIcons, tbbListView, tbbReportView})
        b->setDown(b == current);
}

// ---- The selection -----------------------------------------------------------------

int TFDFrame::SelectedCount() { return int(ShellList->SelectedFiles().size()); }

QString TFDFrame::SelectedFileText()
{
    const QStringList names = ShellList->SelectedFiles();
    if (names.isEmpty())
        return {};
    return names.size() == 1 ? names.first() : QStringLiteral("(multiple)");
}

QString TFDFrame::SelectedPathText() { return SelectedCount() > 0 ? m_displayPath : QString(); }

qint64 TFDFrame::SelectedSizeKB()
{
    // Rounded up, as the details column shows a size: a 76-byte file is 1 KB.
    const qint64 size = ShellList->SelectedSize();
    return size / 1024 + (size % 1024 ? 1 : 0);
}

QString TFDFrame::SelectedSizeText()
{
    return SelectedCount() > 0 ? platform::formatKBSize(ShellList->SelectedSize()) : QString();
}

void TFDFrame::OpenSelected()
{
    // A record folder that went is said so, not opened into.
    if (!CheckRecord())
        return;
    const QStringList names = ShellList->SelectedFiles();
    if (ShellList->InvokeCommandOnSelected(QStringLiteral("default")) || names.size() != 1 || ShowsSearch())
        return;
    // The item went since the list last heard of its folder.
    const QString path = shell::WithoutTrailingSlash(ShellList->Path()) + QLatin1Char('/') + names.first();
    if (!shell::FolderLister::SlowVolumeOf(path).isEmpty())
        return;
    struct stat st {};
    if (platform::posix::statPath(platform::encodeFileName(path), st, false) != 0)
        SayNotice(tr("\"%1\" could not be opened: it is no longer there.").arg(names.first()));
}

QStringList TFDFrame::SelectedDocumentPaths()
{
    QStringList paths;
    for (const framework::RowRange& range : ShellList->selectedRanges())
        for (int row = range.first; row <= range.last; ++row) {
            TZavShellListItem* item = ShellList->ShellItem(row);
            if (item && !item->IsParentFolderItem() && !item->IsFolder())
                paths << item->ItemPath();
        }
    return paths;
}

QString TFDFrame::SelectedDocumentPath()
{
    const QStringList paths = SelectedDocumentPaths();
    return paths.size() == 1 && ShellList->selectedCount() == 1 ? paths.first() : QString();
}

void TFDFrame::EditSelected()
{
    if (!CheckRecord())
        return;
    // Editing is what each type's default application does with the
    // record's own file; folders among the selection have nothing to edit.
    for (const QString& path : SelectedDocumentPaths())
        if (platform::documentLauncher()->open(platform::encodeFileName(path)) != 0)
            SayNotice(tr("\"%1\" could not be opened for editing: no application could be started.")
                          .arg(lastName(path)));
}

void TFDFrame::OpenReadOnlySelected()
{
    if (!CheckRecord())
        return;
    const QStringList paths = SelectedDocumentPaths();
    if (paths.isEmpty()) {
        // A folder has no read-only copy: it is entered.
        OpenSelected();
        return;
    }
    for (const QString& path : paths) {
        // The copy reads the whole document: on the volume's worker, never here.
        const QString slow = shell::FolderLister::SlowVolumeOf(path);
        const QByteArray raw = platform::encodeFileName(path);
        const std::weak_ptr<platform::ClosableRelay> relay = m_relay;
        platform::VolumeWorkers::post(slow.isEmpty() ? QStringLiteral("/") : slow, [relay, raw, self = this] {
            QByteArray copy;
            int error = platform::makeReadOnlyCopy(raw, copy);
            if (!error)
                error = platform::documentLauncher()->open(copy);
            if (!error)
                return;
            if (const auto r = relay.lock())
                r->post([self, raw, error] {
                    framework::guarded([&] {
                        self->SayNotice(tr("A read-only copy of \"%1\" could not be opened: %2.")
                                            .arg(lastName(platform::decodeFileName(raw)),
                                                 QString::fromLocal8Bit(std::strerror(error))));
                    });
                });
        });
    }
}

void TFDFrame::DeleteSelected() { ShellList->InvokeCommandOnSelected(QStringLiteral("delete")); }

void TFDFrame::PostDeleteSelected()
{
    QTimer::singleShot(0, this, [this] { framework::guarded([this] { DeleteSelected(); }); });
}

void TFDFrame::DeleteButtonClick()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == ShellList || ShellList->isAncestorOf(focus)))
        PostDeleteSelected();
}

void TFDFrame::NewFolderButtonClick()
{
    if (!CheckRecord() || ShellList->CreateNewFolder(QString(), true))
        return;
    SayNotice(tr("No new folder could be made in \"%1\".").arg(lastName(ShellList->Path())));
}

// ---- The notice line ---------------------------------------------------------------

QString TFDFrame::Notice() const { return noticeLabel->isHidden() ? QString() : noticeLabel->text(); }

void TFDFrame::SayNotice(const QString& text)
{
    noticeLabel->setText(text);
    noticeLabel->setAccessibleName(text);
    noticeLabel->show();
}

void TFDFrame::ClearNotice()
{
    if (noticeLabel->isHidden())
        return;
    noticeLabel->hide();
    noticeLabel->clear();
    noticeLabel->setAccessibleName(QString());
}

// ---- Staying inside the record folder ---------------------------------------------------

bool TFDFrame::ShowFolder(const QString& path, const QStringList& selectNames)
{
    const QString folder = shell::WithoutTrailingSlash(path);
    if (m_rootPath.isEmpty() || !sameOrBelow(folder, m_rootPath))
        return false;
    // On a slow volume the folder is taken at its word; the listing, on
    // the volume's threads, finds out whether it is there.
    platform::IdListPtr pidl(shell::FolderIDListFromPath(folder, platform::SlowVolumeAnswers::FromMemory));
    if (!pidl)
        return false;
    if (!shell::SamePath(folder, m_currentPath) && !ShellTree->SelectPidl(pidl.get()))
        return false;
    if (!selectNames.isEmpty())
        ShellList->SelectWhenListed(selectNames);
    return true;
}

bool TFDFrame::MayShowFolder(shell::PCItemIDList folder)
{
    if (platform::itemKind(folder) == platform::ItemKind::Search)
        return MayShowSearch(folder);
    if (m_rootPath.isEmpty() || m_rerooting)
        return true;
    const QString path = shell::WithoutTrailingSlash(shell::PathFromIDList(folder));
    if (shell::SamePath(path, m_rootPath))
        return true;
    if (path.isEmpty())
        return false;  // a virtual folder (the desktop, the trash) is never part of a record
    if (!sameOrBelow(path, m_rootPath)) {
        FolderReach reach;
        reach.target = path;
        SayLeadsOutside(path, reach);
        return false;
    }
    const QString volume = slowVolumeOfReach(path);
    if (volume.isEmpty()) {
        const FolderReach reach = folderReach(path, m_rootPath);
        if (!reach.inside)
            SayLeadsOutside(path, reach);
        return reach.inside;
    }
    // A slow volume: the window never waits for its server. A folder the
    // listing saw as no link, below folders that were none either, is taken
    // at the listing's word; what was found inside before, and the folders
    // above it, need no second answer.
    const QString below = path.mid(shell::WithoutTrailingSlash(m_rootPath).size() + 1);
    if (!passesThroughLink(folder, int(below.split(QLatin1Char('/'), Qt::SkipEmptyParts).size())))
        return true;
    for (const QString& inside : m_checkedInside)
        if (sameOrBelow(inside, path))
            return true;
    if (!m_checking.contains(path)) {
        m_checking.append(path);
        // The answer may take as long as the server does.
        SayNotice(tr("Finding out where \"%1\" leads…").arg(lastName(path)));
        auto list = std::shared_ptr<platform::ItemIdList>(shell::IDListClone(folder), shell::IDListFree);
        std::shared_ptr<platform::ClosableRelay> relay = m_relay;
        const QString record = m_rootPath;
        platform::VolumeWorkers::post(volume, [this, relay, list, path, record] {
            const FolderReach reach = folderReach(path, record);
            relay->post([this, list, path, reach] {
                framework::guarded([&] { FolderChecked(path, list.get(), reach); });
            });
        });
    }
    return false;
}

void TFDFrame::FolderChecked(const QString& path, shell::PCItemIDList folder, const FolderReach& reach)
{
    if (!m_checking.removeOne(path) || !sameOrBelow(path, m_rootPath))
        return;  // asked for another record folder
    if (!reach.inside) {
        SayLeadsOutside(path, reach);
        return;
    }
    m_checkedInside.append(path);
    ShellTree->SelectPidl(folder);
}

void TFDFrame::SayLeadsOutside(const QString& path, const FolderReach& reach)
{
    const QString name = lastName(path);
    if (reach.target.isEmpty())
        SayNotice(tr("\"%1\" cannot be opened here: %2.").arg(name, shell::SysErrorText(reach.error)));
    else
        SayNotice(tr("\"%1\" leads outside this record, to %2").arg(name, reach.target));
}

// ---- The record folder renamed or removed from outside ---------------------------------

void TFDFrame::QueueRecordCheck()
{
    // Asked from inside the list's refill or the tree's change handling:
    // following the folder re-roots both, so it runs after them.
    if (m_recordCheckQueued || m_rootPath.isEmpty())
        return;
    m_recordCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_recordCheckQueued = false;
        framework::guarded([this] { CheckRecord(); });
    });
}

bool TFDFrame::CheckRecord()
{
    if (m_rootPath.isEmpty() || m_rerooting)
        return true;
    if (!shell::FolderLister::SlowVolumeOf(m_rootPath).isEmpty()) {
        if (ShellTree->RootGone())
            SayRecordGone();
        return !ShellTree->RootGone();
    }
    if (identityOf(m_rootPath).valid) {
        // Made again under its name: the panel roots there anew.
        if (ShellTree->RootGone() || m_recordGone) {
            try {
                ShellTree->SetRootedAtFileSystemFolder(m_rootPath);
                RememberRecord();
            } catch (const shell::EShellBrowserError&) {
                return false;
            }
        }
        return true;
    }
    const QString moved = findByIdentity(shell::ParentFolderOf(m_rootPath), m_recordIdentity);
    if (!moved.isEmpty()) {
        try {
            ShellTree->SetRootedAtFileSystemFolder(moved);
            // The tree's change report (ShellTreeChange) takes the frame along.
            return true;
        } catch (const shell::EShellBrowserError&) {
            // Gone again before it could be rooted there.
        }
    }
    SayRecordGone();
    return false;
}

void TFDFrame::SayRecordGone()
{
    m_recordGone = true;
    SayNotice(tr("\"%1\" is gone: it was moved or deleted.").arg(lastName(m_rootPath)));
    UpdateButtons();
}

void TFDFrame::RecordMoved(const QString& path)
{
    const QString oldName = lastName(m_rootPath);
    const QString newName = lastName(path);
    m_rootPath = path;
    RememberRecord();
    // A title that names the folder follows its name; one that names the
    // record otherwise ("Company Marlo") stays.
    if (!oldName.isEmpty() && m_title.contains(oldName)) {
        SetTitle(QString(m_title).replace(oldName, newName));
        if (OnTitleChange)
            OnTitleChange(this);
    }
}

void TFDFrame::FocusChanged(QWidget* old, QWidget* now)
{
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now && (now == this || isAncestorOf(now));
    if (isInside && !wasInside && OnEnter)
        framework::guarded([this] { OnEnter(this); });
    else if (wasInside && !isInside && OnExit)
        framework::guarded([this] { OnExit(this); });
}

}  // namespace app
