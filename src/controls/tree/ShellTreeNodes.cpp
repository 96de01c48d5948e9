// TZavShellTree's nodes: filling a node when it first opens, adding,
// sorting, updating and refreshing nodes, and their pictures.
//
// Every node is filled from its folder lister, local and slow folders,
// first fill and refresh alike: the reading's items carry their names and
// kinds, so nothing is statted per child, and a folder node shows an
// expand button until it is opened and found empty. Pictures and overlays
// are asked only for drawn nodes.
#include "controls/tree/ShellTree.h"

#include "controls/tree/ShellTree_p.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/PathShape.h"
#include "shell/FileFacts.h"
#include "shell/ShellBrowserError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <utility>


namespace controls {

using namespace shell;

namespace tree {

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
    if (node.Lister && node.Lister->Active() && !node.Lister->Finished())
        return;  // its reading, on a slow volume, is under way
    std::optional<tree::BusyCursor> busy;
    if (!FolderLister::IsSlow(node.AbsoluteIdList()))
        busy.emplace();
    ListNode(node, false, false, false);
}

std::uint32_t TZavShellTree::ListingFlags(const TZavShellTreeNode& node) const
{
    // A virtual folder (the desktop, Computer) answers the kinds in its own
    // way: it is asked for everything and the show options judge.
    if (PathFromIDList(node.AbsoluteIdList()).isEmpty())
        return TShellBrowser::EnumerationFlags();
    std::uint32_t flags = platform::SHCONTF_FOLDERS;
    if (ShowFiles())
        flags |= platform::SHCONTF_NONFOLDERS;
    if (Option(kShowHidden))
        flags |= platform::SHCONTF_INCLUDEHIDDEN;
    return flags;
}

void TZavShellTree::ListNode(TZavShellTreeNode& node, bool merge, bool recursive, bool full)
{
    node.Listed.clear();
    node.ListingMerges = merge;
    node.ListingRecursive = recursive;
    node.ListingFull = full;
    if (!node.Lister)
        node.Lister = std::make_unique<FolderLister>();
    FolderLister::Handlers handlers;
    TZavShellTreeNode* target = &node;  // the lister goes with its node
    handlers.items = [target](FolderLister::Batch& batch) {
        target->Listed.reserve(target->Listed.size() + batch.size());
        for (platform::IdListPtr& item : batch)
            target->Listed.push_back(std::move(item));
    };
    handlers.done = [this, target](int error) { framework::guarded([&] { NodeListed(*target, error); }); };
    handlers.outdated = [this, target] { framework::guarded([&] { RefreshNode(target, false, false); }); };
    // A merge after a change wants the folder as it is now, not a reading
    // another view made before the change.
    node.Lister->List(node.AbsoluteIdList(), ListingFlags(node), std::move(handlers),
                      merge ? FolderLister::Reading::Fresh : FolderLister::Reading::Shared);
}

void TZavShellTree::ReleaseLister(TZavShellTreeNode& node)
{
    if (!node.Lister || (node.Lister->Active() && !node.Lister->Finished()))
        return;
    if (m_listerKept == &node)
        m_listerKept = nullptr;
    std::shared_ptr<FolderLister> lister(node.Lister.release());
    QTimer::singleShot(0, this, [lister] {});
}

void TZavShellTree::NodeListed(TZavShellTreeNode& node, int error)
{
    const bool merge = std::exchange(node.ListingMerges, false);
    const bool recursive = node.ListingRecursive;
    const bool full = node.ListingFull;
    const bool slow = node.Lister && node.Lister->Slow();
    std::vector<platform::IdListPtr> listed = std::move(node.Listed);
    node.Listed.clear();
    const bool gone = error == ENOENT || error == ENOTDIR;
    // The reading of the folder the tree shows stays for the other views on
    // that folder (the list beside it, a second panel); any other reading
    // goes, as it may hold every item of a folder a list read.
    if (&node == SelectedNode() && !gone)
        m_listerKept = &node;
    else
        ReleaseLister(node);
    if (merge && gone) {
        // The folder went: its node goes too, except the root, which stays
        // and shows the record folder as gone.
        if (node.level() == 0 && !m_rootedAtPath.isEmpty())
            MarkRootGone();
        else if (node.level() > 0)
            deleteNode(&node);
        return;
    }
    if (merge && error != 0)
        return;  // unreadable for now: the node keeps what it shows
    // Nodes asked for by path stay; so, on a first fill, do the ones made
    // while a background reading ran (once). A merge drops the others the
    // reading no longer has.
    QHash<QString, TZavShellTreeNode*> byName;
    for (int i = 0; i < node.count(); ++i) {
        TZavShellTreeNode* c = node.Child(i);
        c->Present = !merge || (c->NodeFlags & TZavShellTreeNode::kOnDemand);
        if (!c->Name().isEmpty())
            byName.insert(c->Name(), c);
    }
    const bool timer = changePending();
    stopChangeTimer();
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    bool added = false;
    try {
        m_browser->SetFolderIDList(node.AbsoluteIdList());
        for (const platform::IdListPtr& item : listed) {
            // The item's own facts answer the filters: nothing is read per
            // item. (The tree's browser is never file-system-only: the tree
            // shows the virtual folders too.)
            m_browser->SetObjectIDList(item.get());
            if (!m_browser->MatchesFilter() || !PassesShowOptions(*m_browser, m_options))
                continue;
            const QString name = m_browser->ObjectName();
            TZavShellTreeNode* found = byName.value(name);
            if (!found && name.isEmpty()) {
                for (int i = 0; i < node.count() && !found; ++i) {
                    TZavShellTreeNode* c = node.Child(i);
                    if (c->RelativeIdList() && m_browser->ShellFolder()
                        && m_browser->ShellFolder()->compareIds(0, c->RelativeIdList(), item.get()) == 0)
                        found = c;
                }
            }
            if (!found) {
                if (!(merge && isEditing()) && AddFolderNode(&node, false))
                    added = true;
                continue;
            }
            found->Present = true;
            if (!merge)
                continue;
            if (ShowFiles() && found->IsFolderNode() && found->count() == 0)
                found->setHasChildren(true);
            if (OnAddFolder) {
                bool canAdd = true;
                OnAddFolder(this, *found, NodePath(found), canAdd);
                if (!canAdd) {
                    byName.remove(found->Name());
                    deleteNode(found);
                }
            }
        }
    } catch (const EShellBrowserError&) {
        // The folder cannot be bound any more: it shows what it had.
    }
    if (merge) {
        for (int i = node.count() - 1; i >= 0; --i) {
            TZavShellTreeNode* c = node.Child(i);
            if (!c->Present)
                deleteNode(c);
        }
    }
    if (!merge || added)
        SortChildNodes(&node);
    node.setHasChildren(node.count() > 0);
    if (!merge && !slow && node.level() > 0 && (m_flatWatch || IsNetworkPath(NodePath(&node))))
        m_notifier->Directories()->Add(NodePath(&node));
    if (merge && recursive) {
        // Only children that were opened hold anything to refresh; the
        // others get their pictures again when they are drawn.
        std::vector<TZavShellTreeNode*> children;
        for (int i = 0; i < node.count(); ++i)
            children.push_back(node.Child(i));
        for (TZavShellTreeNode* c : children) {
            if (!contains(c))
                continue;
            if (c->count() > 0)
                RefreshNode(c, recursive, full);
            else if (full)
                c->setImageIndex(-1);
        }
    }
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
    // A folder on a slow volume is asked nothing here (its server may not
    // answer): a reading in the background is merged when it is in.
    if (FolderLister::IsSlow(node->AbsoluteIdList())) {
        if (node->count() > 0 && !(node->Lister && node->Lister->Active() && !node->Lister->Finished()))
            ListNode(*node, true, recursive, full);
        return;
    }
    PositionBrowser(*node);
    UpdateNode(node, full);
    if (node->isExpanded()) {
        ListNode(*node, true, recursive, full);
        return;
    }
    // A closed folder that went away: its node goes too, except the root,
    // which stays and shows the record folder as gone.
    const QString path = NodePath(node);
    bool gone = node->IsFolderNode() && !path.isEmpty() && !isDirectory(path, node->IsFolderNode());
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
    if (node->hasChildren() && node->count() > 0) {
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
