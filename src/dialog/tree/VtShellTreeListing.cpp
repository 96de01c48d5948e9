// TVtShellTree: reading a node's folder through its folder lister; a folder
// on a slow volume arrives in batches. Nothing here enumerates or stats a
// child on this thread: the children's attributes come from the items.
#include "dialog/tree/VtShellTree.h"

#include "framework/ErrorBox.h"
#include "shell/PathText.h"

#include <QSet>

namespace dialog {

QString TVtCustomShellTree::LoadingCaption(const QString& caption)
{
    return QStringLiteral("%1 (Loading\u2026)").arg(caption);
}

bool TVtCustomShellTree::startNodeListing(TVtShellTreeNode* node, bool merge,
                                          shell::FolderLister::Reading reading)
{
    if (!node->m_lister)
        node->m_lister = std::make_unique<shell::FolderLister>();
    node->m_listed.clear();
    node->m_listingError = 0;
    node->m_listingMerges = merge;
    shell::FolderLister::Handlers handlers;
    // The lister belongs to its node and goes with it, so the node is alive
    // whenever a handler runs. What comes inside List is kept for the
    // caller, where a handler's exception reaches it as it always did.
    handlers.items = [this, node](shell::FolderLister::Batch& batch) {
        if (node->m_listingMerges || m_listingNow) {
            node->m_listed.reserve(node->m_listed.size() + batch.size());
            for (platform::IdListPtr& item : batch)
                node->m_listed.push_back(std::move(item));
            return;
        }
        framework::guarded([&] { addListed(node, batch); });
    };
    handlers.done = [this, node](int error) {
        node->m_listingError = error;
        if (!m_listingNow)
            framework::guarded([&] { nodeListed(node); });
    };
    handlers.outdated = [this] { framework::guarded([this] { folderChangeHeard(); }); };
    m_listingNow = true;
    try {
        node->m_lister->List(node->AbsIdList(), enumFlags(), std::move(handlers), reading);
    } catch (...) {
        m_listingNow = false;
        throw;
    }
    m_listingNow = false;
    if (node->m_lister->Finished())
        return true;
    // A refresh in the background says nothing; a first reading shows, with
    // what a reading it joined brought so far.
    if (merge)
        return false;
    if (!node->m_listed.empty()) {
        std::vector<platform::IdListPtr> sofar = std::move(node->m_listed);
        node->m_listed.clear();
        addListed(node, sofar);
    }
    node->setChildrenComing(true);
    if (node->m_caption.isEmpty())
        node->m_caption = node->text();
    node->setText(LoadingCaption(node->m_caption));
    return false;
}

void TVtCustomShellTree::addListed(TVtShellTreeNode* node, std::vector<platform::IdListPtr>& batch)
{
    const ShellFolderPtr folder = node->OwnFolder();
    if (!folder)
        return;
    // Children already there (reached by SelectIdList before the listing
    // brought them) stay, once.
    QSet<QString> present;
    for (int i = 0; i < node->count(); ++i)
        present.insert(GetDisplayName(folder, static_cast<TVtShellTreeNode*>(node->child(i))->RelIdList(),
                                      nkForParsing));
    bool anyAdded = false;
    {
        beginUpdate();
        struct End {
            TVtCustomShellTree* tree;
            ~End() { tree->endUpdate(); }
        } end{this};
        for (platform::IdListPtr& item : batch) {
            if (!present.isEmpty() && present.contains(GetDisplayName(folder, item.get(), nkForParsing)))
                continue;
            anyAdded |= addNode(folder, item.get(), node, false) != nullptr;
        }
    }
    if (anyAdded)
        sortChildrenOf(node);
}

void TVtCustomShellTree::settleNode(TVtShellTreeNode* node, int error)
{
    // A folder that cannot be read keeps its button and is read again when
    // next opened.
    node->m_loaded = error == 0;
    if (error != 0)
        node->setHasChildren(true);
    else if (node->count() == 0)
        node->setHasChildren(false);
}

void TVtCustomShellTree::nodeListed(TVtShellTreeNode* node)
{
    node->setChildrenComing(false);
    if (!node->m_caption.isEmpty())
        node->setText(std::exchange(node->m_caption, QString()));
    std::vector<platform::IdListPtr> items = std::move(node->m_listed);
    node->m_listed.clear();
    const int error = node->m_listingError;
    if (node->m_listingMerges) {
        // A folder that cannot be read now keeps what it showed.
        // A selected node that went moves the selection to its parent, as
        // the tree does for any node deleted.
        if (error == 0) {
            TVtShellTreeNode* remembered = nullptr;
            beginUpdate();
            struct End {
                TVtCustomShellTree* tree;
                ~End() { tree->endUpdate(); }
            } end{this};
            mergeChildren(node, node->OwnFolder(), std::move(items), remembered);
        }
        return;
    }
    if (OnFillStart)
        OnFillStart(this);
    settleNode(node, error);
    if (node->count() == 0)
        collapse(node);
    if (OnFillComplete)
        OnFillComplete(this);
    if (error == 0 && Option(stoDynamicRefresh))
        watchFolders();
}

void TVtCustomShellTree::stopListings(framework::TreeNode* from)
{
    std::vector<framework::TreeNode*> pending{from};
    while (!pending.empty()) {
        auto* node = static_cast<TVtShellTreeNode*>(pending.back());
        pending.pop_back();
        if (node->IsLoading()) {
            node->setChildrenComing(false);
            node->m_lister->Cancel();
            node->m_listed.clear();
            if (!node->m_caption.isEmpty())
                node->setText(std::exchange(node->m_caption, QString()));
        }
        for (int i = 0; i < node->count(); ++i)
            pending.push_back(node->child(i));
    }
}

void TVtCustomShellTree::StopLoading()
{
    for (int i = 0; i < topLevel().count(); ++i)
        stopListings(topLevel().child(i));
}

}  // namespace dialog
