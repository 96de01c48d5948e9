/*
 * Keeps one table, shared by all link ends, from a view's address to its end. Each constructor
 * enters the owning view; the tree's constructor also enters its framework tree view, so that
 * nodes naming that view as owner find the same end. The destructor takes both out again. Lookups
 * go through of and ofNode. Each ask forwards to the function the view filled in, and does
 * nothing, or answers null or false, when that function is empty.
 */
#include "dialog/viewbase/VtViewLink_p.h"

#include "framework/TreeNode.h"

#include <QHash>

namespace dialog {

namespace {

// The ends by their view's address: the link calls are handed class
// pointers of views whose classes the caller does not know.
QHash<const void*, VtViewLink*>& ends()
{
    // A function-local table is built on its first use, so an end made at any time finds it.
    static QHash<const void*, VtViewLink*> byView;
    return byView;
}

}  // namespace

VtViewLink::VtViewLink(TVtCustomShellList* list) : list(list)
{
    enter(list);
}

VtViewLink::VtViewLink(TVtCustomShellTree* tree, const framework::TreeView* view) : tree(tree), m_treeView(view)
{
    enter(tree);
    ends().insert(view, this);
}

VtViewLink::VtViewLink(TVtCustomShellCombo* combo) : combo(combo)
{
    enter(combo);
}

VtViewLink::~VtViewLink()
{
    ends().remove(m_view);
    if (m_treeView)
        ends().remove(m_treeView);
}

void VtViewLink::enter(const void* view)
{
    m_view = view;
    ends().insert(view, this);
}

VtViewLink* VtViewLink::of(const void* view)
{
    // A missing address gives the hash's default value, null.
    return view ? ends().value(view) : nullptr;
}

VtViewLink* VtViewLink::ofNode(const framework::TreeNode* node)
{
    VtViewLink* end = node ? of(node->owner()) : nullptr;
    // An end found at the node's owner address that belongs to a list or combo is no tree's end,
    // so it also gives null.
    return end && end->tree ? end : nullptr;
}

void VtViewLink::askShowFolder(PCItemIDList folder) const
{
    if (showFolder)
        showFolder(folder);
}

void VtViewLink::askSelectFolder(PCItemIDList folder) const
{
    if (selectFolder)
        selectFolder(folder);
}

void VtViewLink::askSelectFromLocator(TVtShellLocator& locator) const
{
    if (selectFromLocator)
        selectFromLocator(locator);
}

void VtViewLink::askGoUp(int n) const
{
    if (goUp)
        goUp(n);
}

void VtViewLink::askFlushDelayedSelection() const
{
    if (flushDelayedSelection)
        flushDelayedSelection();
}

void VtViewLink::askRefresh() const
{
    if (refresh)
        refresh();
}

void VtViewLink::askFollowNode(framework::TreeNode* node) const
{
    if (followNode)
        followNode(node);
}

PCItemIDList VtViewLink::askSelectedNodeFolder(framework::TreeNode* node) const
{
    // An unanswered ask gives null rather than a folder.
    return selectedNodeFolder ? selectedNodeFolder(node) : nullptr;
}

bool VtViewLink::askHidesFoldersForTree() const
{
    // False when the list did not fill the function in.
    return hidesFoldersForTree && hidesFoldersForTree();
}

void VtViewLink::askTreeLinked(VtViewLink* tree) const
{
    if (treeLinked)
        treeLinked(tree);
}

void VtViewLink::askComboLinked(VtViewLink* combo) const
{
    if (comboLinked)
        comboLinked(combo);
}

}  // namespace dialog
