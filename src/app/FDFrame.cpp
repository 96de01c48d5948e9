#include "app/FDFrame.h"

#include "app/ToolbarImages.h"
#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "widgets/VtLinkLabel.h"

#include <QApplication>
#include <QTimer>

using namespace controls;
using namespace widgets;

namespace app {

using framework::Align;
using framework::AlignLayout;
using framework::ViewStyle;

namespace {

constexpr int kToolBarHeight = 36;
constexpr int kPathPanelHeight = 21;
const QSize kButtonSize(32, 36);

}  // namespace

TFDFrame::TFDFrame(QWidget* parent) : QWidget(parent)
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

    ItemsMenu = new QMenu(this);
    ItemsMenu->setObjectName(QStringLiteral("ItemsMenu"));
    ItemsMenu->setDefaultAction(ItemsMenu->addAction(tr("&Open")));
    ItemsMenu->addAction(tr("&Edit"));
    ItemsMenu->addAction(tr("&Print"));
    ItemsMenu->addSeparator();
    ItemsMenu->addAction(tr("Delete"));
    ItemsMenu->addSeparator();
    DropMenu = new QMenu(this);
    DropMenu->setObjectName(QStringLiteral("DropMenu"));
    DropMenu->setDefaultAction(DropMenu->addAction(tr("&Copy the File")));
    DropMenu->addAction(tr("Create a &Shortcut"));

    createShellControls();
    createAddComponents();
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
    tbbOpen = button("tbbOpen", tr("Open this File (Read-Only)"), 48, QString(), [this] { OpenSelected(); });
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
    ShellList->SetOptions((ShellList->Options() & ~(kShowNethood | kShowRecycleBin)) | kColorCompressed |
                          kColorEncrypted);
    ShellList->SetCopyMode(cmCopy);
    ShellList->SetViewStyle(ViewStyle::Icon);
    ShellList->PopupMenu = ItemsMenu;
    ShellList->SetShellLink(ShellLink);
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
}

// ---- Rooting and the current folder ---------------------------------------------

void TFDFrame::SetRootPath(const QString& path)
{
    ShellTree->SetRootedAtFileSystemFolder(path);
    m_rootPath = path;
    ApplyCurrentPath(path);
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
    if (TZavShellTreeNode* selected = ShellTree->SelectedNode())
        ApplyCurrentPath(ShellTree->NodePath(selected));
    m_folderLevel = node ? node->level() : -1;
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
            auto* last = new TVtLabel(entry.text);
            last->setBold(true);
            last->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            place(last);
        } else {
            auto* link = new TVtLinkLabel(entry.text);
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
    tbbEdit->setEnabled(n == 1);
    tbbDelete->setEnabled(n > 0);
}

// ---- Views -------------------------------------------------------------------------

void TFDFrame::SelectThumbnails(bool on)
{
    ShellList->SetThumbnails(on);
    tbbViewThumbnails->setDown(on);
    if (on) {
        for (TVtToolButton* b : {tbbIcons, tbbListView, tbbReportView})
            b->setDown(false);
    }
}

void TFDFrame::SelectViewStyle(ViewStyle style)
{
    SelectThumbnails(false);
    ShellList->SetViewStyle(style);
    for (TVtToolButton* b : {tbbIcons, tbbListView, tbbReportView})
        b->setDown(false);
    switch (style) {
    case ViewStyle::Icon: tbbIcons->setDown(true); break;
    case ViewStyle::List: tbbListView->setDown(true); break;
    case ViewStyle::Report:
        tbbReportView->setDown(true);
        ShellList->update();
        break;
    default: break;
    }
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

qint64 TFDFrame::SelectedSizeKB() { return ShellList->SelectedSize() >> 10; }

void TFDFrame::OpenSelected() { ShellList->InvokeCommandOnSelected(QStringLiteral("default")); }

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

void TFDFrame::NewFolderButtonClick() { ShellList->CreateNewFolder(QString(), true); }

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
