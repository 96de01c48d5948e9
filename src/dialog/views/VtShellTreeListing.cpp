// TVtShellTree: folders on slow volumes, listed on their volume's threads.
// Nothing here enumerates or stats a child of such a folder on this thread:
// the children's attributes come from the listing's items.
#include "dialog/views/VtShellTree.h"

#include "framework/ErrorBox.h"
#include "shell/PathText.h"

#include <QSet>

namespace dialog {

QString TVtCustomShellTree::LoadingCaption(const QString& caption)
{
    return QStringLiteral("%1 (Loading\u2026)").arg(caption);
}

void TVtCustomShellTree::startNodeListing(TVtShellTreeNode* node, const QString& volume, bool merge)
{
    node->m_listed.clear();
    node->m_listingMerges = merge;
    shell::FolderListing::Handlers handlers;
    // The listing belongs to its node and goes with it, so the node is alive
    // whenever a handler runs.
    handlers.items = [this, node](shell::FolderListing::Batch& batch) {
        if (node->m_listingMerges) {
            for (platform::IdListPtr& item : batch)
                node->m_listed.push_back(std::move(item));
            return;
        }
        framework::guarded([&] { addListed(node, batch); });
    };
    handlers.done = [this, node](int error) { framework::guarded([&] { nodeListed(node, error); }); };
    node->m_listing = std::make_unique<shell::FolderListing>(node->AbsIdList(), volume, std::move(handlers));
    // A refresh in the background says nothing; a first reading shows.
    if (merge)
        return;
    node->setChildrenComing(true);
    if (node->m_caption.isEmpty())
        node->m_caption = node->text();
    node->setText(LoadingCaption(node->m_caption));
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
            if (present.contains(GetDisplayName(folder, item.get(), nkForParsing)))
                continue;
            anyAdded |= addNode(folder, item.get(), node, false) != nullptr;
        }
    }
    if (anyAdded)
        sortChildrenOf(node);
}

void TVtCustomShellTree::nodeListed(TVtShellTreeNode* node, int error)
{
    node->setChildrenComing(false);
    if (!node->m_caption.isEmpty())
        node->setText(std::exchange(node->m_caption, QString()));
    std::vector<platform::IdListPtr> items = std::move(node->m_listed);
    node->m_listed.clear();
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
    // Like a local folder that cannot be listed, an unreadable one keeps
    // its button and is read again when next opened.
    node->m_loaded = error == 0;
    if (error != 0)
        node->setHasChildren(true);
    else if (node->count() == 0)
        node->setHasChildren(false);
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
            node->m_listing.reset();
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
