// TZavShellTree's nodes: filling a node when it first opens, adding,
// sorting, updating and refreshing nodes, and their pictures.
//
// Filling takes what the enumeration already knows (name, folder or not)
// and stats nothing per child: a folder node shows an expand button until
// it is opened and found empty. Pictures and overlays are asked only for
// drawn nodes.
#include "controls/tree/ShellTree.h"

#include "controls/tree/ShellTree_p.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "shell/PathShape.h"
#include "shell/ShellBrowserError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace controls {

using namespace shell;

namespace tree {

bool isDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A folder on a slow volume is taken at its word: its server may not
    // answer, and its listing, on a worker, tells.
    if (!platform::MountTable::slowVolumeOf(path).isEmpty())
        return true;
    struct stat facts {};
    return ::stat(platform::encodeFileName(withoutSlash(path)).constData(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

QString withoutSlash(QString path)
{
    return shell::WithoutTrailingSlash(std::move(path));
}

QString lastName(const QString& path)
{
    const QString whole = withoutSlash(path);
    return whole.mid(whole.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString& path)
{
    return shell::ParentFolderOf(path);
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace tree

namespace {

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// ---- Filling -----------------------------------------------------------------------------

bool TZavShellTree::MayExpand(framework::TreeNode& base)
{
    auto& node = static_cast<TZavShellTreeNode&>(base);
    if (!m_lazyExpand && !(node.level() == 0 && !m_rooting))
        return false;
    if (m_rootGone && node.level() == 0)
        return false;
    if (node.IsFolderNode() && node.count() == 0)
        FillNode(node);
    return true;
}

void TZavShellTree::FillNode(TZavShellTreeNode& node)
{
    const QString slowVolume = FolderListing::SlowVolumeOf(node.AbsoluteIdList());
    if (!slowVolume.isEmpty()) {
        if (!node.Listing || node.Listing->Finished())
            StartNodeListing(node, slowVolume, false);
        return;
    }
    const bool timer = changePending();
    stopChangeTimer();
    tree::BusyCursor busy;
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    m_browser->SetFolderIDList(node.AbsoluteIdList());
    while (m_browser->NextObject()) {
        if (ShowFiles() || m_browser->IsFolder())
            AddFolderNode(&node, false);
    }
    SortChildNodes(&node);
    node.setHasChildren(node.count() > 0);
    if (node.level() > 0 && (m_flatWatch || IsNetworkPath(NodePath(&node))))
        m_notifier->Directories()->Add(NodePath(&node));
    bracket.close();
    if (timer)
        startChangeTimer();
}

void TZavShellTree::StartNodeListing(TZavShellTreeNode& node, const QString& volume, bool merge)
{
    node.Listed.clear();
    node.ListingMerges = merge;
    FolderListing::Handlers handlers;
    TZavShellTreeNode* target = &node;  // the listing goes with its node
    handlers.items = [target](FolderListing::Batch& batch) {
        for (platform::IdListPtr& item : batch)
            target->Listed.push_back(std::move(item));
    };
    handlers.done = [this, target](int error) { NodeListed(*target, error); };
    node.Listing = std::make_unique<FolderListing>(node.AbsoluteIdList(), volume, std::move(handlers));
}

void TZavShellTree::NodeListed(TZavShellTreeNode& node, int error)
{
    const bool merge = std::exchange(node.ListingMerges, false);
    if (merge && (error == ENOENT || error == ENOTDIR)) {
        // The folder went: as a refresh on a local volume would find.
        node.Listed.clear();
        if (node.level() == 0 && !m_rootedAtPath.isEmpty())
            MarkRootGone();
        else if (node.level() > 0)
            deleteNode(&node);
        return;
    }
    if (merge && error != 0) {
        node.Listed.clear();
        return;  // unreadable for now: the node keeps what it shows
    }
    // Nodes asked for by path while the listing ran stay, once; on a
    // refresh, children the listing no longer has go.
    QHash<QString, TZavShellTreeNode*> present;
    for (int i = 0; i < node.count(); ++i) {
        TZavShellTreeNode* c = node.Child(i);
        c->Present = !merge || (c->NodeFlags & TZavShellTreeNode::kOnDemand);
        present.insert(c->Name(), c);
    }
    const bool timer = changePending();
    stopChangeTimer();
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    try {
        m_browser->SetFolderIDList(node.AbsoluteIdList());
        m_browser->EnumerateListed(std::move(node.Listed));
        m_browser->RestartEnumeration();
        while (m_browser->NextObject()) {
            if (!(ShowFiles() || m_browser->IsFolder()))
                continue;
            if (TZavShellTreeNode* known = present.value(m_browser->ObjectName()))
                known->Present = true;
            else if (!isEditing())
                AddFolderNode(&node, false);
        }
        if (merge) {
            for (int i = node.count() - 1; i >= 0; --i) {
                TZavShellTreeNode* c = node.Child(i);
                if (!c->Present)
                    deleteNode(c);
            }
        }
    } catch (const EShellBrowserError&) {
        // The folder cannot be bound any more: it shows what it had.
    }
    node.Listed.clear();
    SortChildNodes(&node);
    node.setHasChildren(node.count() > 0);
    bracket.close();
    if (timer)
        startChangeTimer();
}

void TZavShellTree::ExpandNode(TZavShellTreeNode* node, bool recursive)
{
    if (!node)
        return;
    expand(node);
    if (!recursive)
        return;
    for (int total = -1; total != totalCount();) {
        total = totalCount();
        QCoreApplication::processEvents();
        std::vector<TZavShellTreeNode*> pending{node};
        while (!pending.empty()) {
            TZavShellTreeNode* n = pending.back();
            pending.pop_back();
            if (n->hasChildren() && !n->isExpanded())
                expand(n);
            for (int i = 0; i < n->count(); ++i)
                pending.push_back(n->Child(i));
        }
    }
}

TZavShellTreeNode* TZavShellTree::AddFolderNode(TZavShellTreeNode* parent, bool onDemand)
{
    // A node asked for by path is shown although the show options would
    // hide it (a hidden folder the list entered, a volume root).
    if (!onDemand && !PassesShowOptions(*m_browser, m_options))
        return nullptr;
    const bool folder = m_browser->IsFolder();
    auto* node = static_cast<TZavShellTreeNode*>(addChild(parent, m_browser->DisplayName(true)));
    node->NodeFlags = onDemand ? TZavShellTreeNode::kOnDemand : 0;
    if (!ShowFiles() || folder)
        node->NodeFlags |= TZavShellTreeNode::kFolderNode;
    node->Present = true;
    node->SetIdLists(m_browser->ObjectIDList(), IDListClone(m_browser->ObjectAbsoluteIDList()));
    node->SetParentFolder(m_browser->ShellFolder());
    node->SetName(m_browser->ObjectName());
    node->setHasChildren(node->IsFolderNode());
    if (OnAddFolder) {
        bool canAdd = true;
        const QString text = node->text();
        OnAddFolder(this, *node, NodePath(node), canAdd);
        if (!canAdd) {
            deleteNode(node);
            return nullptr;
        }
        if (node->text().compare(text, Qt::CaseInsensitive) != 0)
            node->NodeFlags |= TZavShellTreeNode::kTextChanged;
    }
    return node;
}

int TZavShellTree::CompareNodes(const TZavShellTreeNode& a, const TZavShellTreeNode& b) const
{
    const auto& folder = a.ParentFolder();
    if (!folder || !a.RelativeIdList() || !b.RelativeIdList())
        return 0;
    return sign(folder->compareIds(0, a.RelativeIdList(), b.RelativeIdList()));
}

void TZavShellTree::SortChildNodes(TZavShellTreeNode* node)
{
    sortChildren(node, [this](const framework::TreeNode& a, const framework::TreeNode& b) {
        return CompareNodes(static_cast<const TZavShellTreeNode&>(a), static_cast<const TZavShellTreeNode&>(b));
    });
}

TZavShellTreeNode* TZavShellTree::ChildOf(TZavShellTreeNode& parent, PCItemIDList pidl) const
{
    if (parent.count() == 0 || !parent.AbsoluteIdList())
        return nullptr;
    const int depth = IDListCount(parent.AbsoluteIdList()) + 1;
    if (IDListCount(pidl) < depth)
        return nullptr;
    const PItemIDList prefix = IDListCloneFirst(pidl, depth);
    const QString name = tree::lastName(PathFromIDList(prefix));
    TZavShellTreeNode* found = nullptr;
    // The name finds the candidate at once; the desktop's comparison decides.
    if (!name.isEmpty())
        for (int i = 0; i < parent.count() && !found; ++i) {
            TZavShellTreeNode* c = parent.Child(i);
            if (c->Name() == name && IDListEqual(c->AbsoluteIdList(), prefix))
                found = c;
        }
    for (int i = 0; i < parent.count() && !found; ++i) {
        TZavShellTreeNode* c = parent.Child(i);
        if (IDListCount(c->AbsoluteIdList()) == depth && IDListEqual(c->AbsoluteIdList(), prefix))
            found = c;
    }
    IDListFree(prefix);
    return found;
}

// ---- Updating and refreshing -------------------------------------------------------------

void TZavShellTree::PositionBrowser(TZavShellTreeNode& node)
{
    m_browser->SetAbsoluteIDList(node.AbsoluteIdList());
}

void TZavShellTree::QueueIcon(TZavShellTreeNode& node, int kinds)
{
    if (!kinds || !node.AbsoluteIdList())
        return;
    auto item = std::make_shared<work::TIconWorkItem>(IDListClone(node.AbsoluteIdList()), this, &node,
                                                      static_cast<work::IIconViewer*>(this), kinds);
    QueueWork(std::move(item), &node);
}

void TZavShellTree::UpdateNode(TZavShellTreeNode* node, bool full)
{
    if (!node)
        return;
    if (node->IsFolderNode())
        node->setImageIndex(TZavSystemImageList::FolderIconIndex());
    else
        node->setImageIndex(TZavSystemImageList::IconIndexOfExtension(extensionOf(node->Name()), false, false));
    node->setImageRequested(true);
    int kinds = work::TIconWorkItem::kNormal;
    if (node == SelectedNode())
        kinds |= work::TIconWorkItem::kOpen;
    if (full && m_showOverlayIcons && !(m_rootGone && node->level() == 0))
        kinds |= work::TIconWorkItem::kOverlay;
    if (!(m_rootGone && node->level() == 0))
        QueueIcon(*node, kinds);
    if (m_checkboxes && ShellLink() && node->stateIndex() < 1)
        QueueCheck(*node);
    if (ShowFiles() && node->IsFolderNode() && node->count() == 0 && !node->isExpanded())
        node->setHasChildren(true);
    if (full && !(m_rootGone && node->level() == 0)) {
        if (node->level() > 0 && !(node->NodeFlags & TZavShellTreeNode::kTextChanged)) {
            const QString text = m_browser->DisplayName(true);
            if (!text.isEmpty())
                node->setText(text);
        }
        if (m_showOverlayIcons) {
            const std::uint32_t attributes =
                m_browser->Attributes(platform::SFGAO_HIDDEN | platform::SFGAO_COMPRESSED | platform::SFGAO_ENCRYPTED);
            if (attributes & platform::SFGAO_HIDDEN)
                node->setCut(true);
            if (attributes & platform::SFGAO_COMPRESSED)
                node->NodeFlags |= TZavShellTreeNode::kCompressed;
            if (attributes & platform::SFGAO_ENCRYPTED)
                node->NodeFlags |= TZavShellTreeNode::kEncrypted;
        } else {
            node->setOverlayIndex(-1);
        }
    }
    if (m_checkboxes && ShellLink()) {
        if (node == RootNode() && m_rootedAtPath.isEmpty())
            ApplyRootRule(*node);
        else if (full || (node->stateIndex() != work::ssDisabled && node->stateIndex() != work::ssGrayed))
            QueueCheck(*node);
    }
    if (OnUpdatedFolder)
        OnUpdatedFolder(this, *node);
}

void TZavShellTree::NodeImageRequested(framework::TreeNode& base)
{
    auto& node = static_cast<TZavShellTreeNode&>(base);
    if (node.imageIndex() >= 0 && node.imageRequested())
        return;
    PositionBrowser(node);
    UpdateNode(&node, true);
}

void TZavShellTree::RefreshNode(TZavShellTreeNode* node, bool recursive, bool full)
{
    if (!node || m_rooting || !contains(node))
        return;
    if (node->level() == 0 && m_rootGone)
        return;
    // Folders on slow volumes are read again on their volume's threads and
    // merged when the listing is in (their server may not answer).
    const QString slowVolume = FolderListing::SlowVolumeOf(node->AbsoluteIdList());
    if (!slowVolume.isEmpty()) {
        if (node->count() > 0 && (!node->Listing || node->Listing->Finished()))
            StartNodeListing(*node, slowVolume, true);
        return;
    }
    PositionBrowser(*node);
    UpdateNode(node, full);
    // A folder that went away: its node goes too, except the root, which
    // stays and shows the record folder as gone.
    const QString path = NodePath(node);
    bool gone = node->IsFolderNode() && !path.isEmpty() && !tree::isDirectory(path);
    if (!gone) {
        try {
            m_browser->SetFolderIDList(node->AbsoluteIdList());
        } catch (const EShellBrowserError&) {
            gone = true;
        }
    }
    if (gone) {
        if (node->level() == 0 && !m_rootedAtPath.isEmpty())
            MarkRootGone();
        else if (node->level() > 0)
            deleteNode(node);
        return;
    }
    if (node->isExpanded()) {
        QHash<QString, TZavShellTreeNode*> byName;
        for (int i = 0; i < node->count(); ++i) {
            TZavShellTreeNode* c = node->Child(i);
            c->Present = false;
            if (!c->Name().isEmpty())
                byName.insert(c->Name(), c);
        }
        bool added = false;
        while (m_browser->NextObject()) {
            if (!(ShowFiles() || m_browser->IsFolder()) || !PassesShowOptions(*m_browser, m_options))
                continue;
            TZavShellTreeNode* found = byName.value(m_browser->ObjectName());
            if (!found && m_browser->ObjectName().isEmpty()) {
                const PItemIDList relative = m_browser->ObjectIDList();
                for (int i = 0; i < node->count() && !found; ++i) {
                    TZavShellTreeNode* c = node->Child(i);
                    if (c->RelativeIdList() && m_browser->ShellFolder() &&
                        m_browser->ShellFolder()->compareIds(0, c->RelativeIdList(), relative) == 0)
                        found = c;
                }
                IDListFree(relative);
            }
            if (!found) {
                if (!isEditing() && AddFolderNode(node, false))
                    added = true;
                continue;
            }
            found->Present = true;
            if (ShowFiles() && found->IsFolderNode() && found->count() == 0)
                found->setHasChildren(true);
            if (OnAddFolder) {
                bool canAdd = true;
                OnAddFolder(this, *found, NodePath(found), canAdd);
                if (!canAdd)
                    deleteNode(found);
            }
        }
        for (int i = node->count() - 1; i >= 0; --i) {
            TZavShellTreeNode* c = node->Child(i);
            if (!c->Present && !(c->NodeFlags & TZavShellTreeNode::kOnDemand))
                deleteNode(c);
        }
        if (recursive) {
            // Only children that were opened hold anything to refresh; the
            // others get their pictures again when they are drawn.
            std::vector<TZavShellTreeNode*> children;
            for (int i = 0; i < node->count(); ++i)
                children.push_back(node->Child(i));
            for (TZavShellTreeNode* c : children) {
                if (!contains(c))
                    continue;
                if (c->count() > 0)
                    RefreshNode(c, recursive, full);
                else if (full)
                    c->setImageIndex(-1);
            }
        }
        if (node->count() == 0)
            node->setHasChildren(false);
        if (added)
            SortChildNodes(node);
    } else if (node->hasChildren() && node->count() > 0) {
        deleteChildren(node);
        node->setHasChildren(true);
    } else if (node->IsFolderNode() && node->count() == 0) {
        // Whether it has subfolders now is learnt when it is opened.
        node->setHasChildren(true);
    }
}

// ---- Pictures ------------------------------------------------------------------------------

void TZavShellTree::IconReady(int imageIndex, int kind, const void* tag)
{
    try {
        // Nodes cancel their work when they go, so a tag that arrives is alive.
        auto* node = static_cast<TZavShellTreeNode*>(const_cast<void*>(tag));
        if (m_destroying || imageIndex < 0 || !contains(node))
            return;
        if (kind == work::IIconViewer::kNormalIcon)
            node->setImageIndex(imageIndex);
        else if (kind == work::IIconViewer::kOverlay)
            node->setOverlayIndex(imageIndex);
        else if (kind == work::IIconViewer::kOpenIcon)
            node->setSelectedImageIndex(imageIndex);
    } catch (...) {
        // A late icon is not worth an error box.
    }
}

QColor TZavShellTree::NodeColour(const framework::TreeNode& base) const
{
    const auto& node = static_cast<const TZavShellTreeNode&>(base);
    QColor colour;
    if (Option(kColorCompressed) && (node.NodeFlags & TZavShellTreeNode::kCompressed))
        colour = QColor(0x00, 0x00, 0xFF);
    if (Option(kColorEncrypted) && (node.NodeFlags & TZavShellTreeNode::kEncrypted))
        colour = QColor(0x00, 0x80, 0x00);
    return colour;
}

}  // namespace controls
