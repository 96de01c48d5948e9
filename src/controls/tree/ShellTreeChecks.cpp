// Check boxes of TZavShellTree: the checked folders live in the link hub's
// selection list; the tree shows each node's state, computed by check work
// items on the pool, and changes the list when a box is clicked or Space
// toggles the selected node. A node's state index holds its
// TZavSelectionState (-1 while not known).
#include "controls/tree/ShellTree.h"

#include "controls/selection/SelectionList.h"
#include "controls/selection/SelectionStateImageList.h"
#include "controls/tree/ShellTree_p.h"
#include "shell/ShellFolders.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>

namespace controls {

using namespace shell;

void TZavShellTree::SetCheckboxes(bool on)
{
    // Without a hub there is no selection list to keep the states.
    if (on && !ShellLink())
        on = false;
    m_checkboxes = on;
    if (on && !stateImages()) {
        m_ownStateImages = new TZavSelectionStateImageList(this);
        setStateImages(m_ownStateImages);
    } else if (!on && m_ownStateImages) {
        setStateImages(nullptr);
        delete m_ownStateImages;
    }
    if (RootNode() && !m_rootGone) {
        beginUpdate();
        tree::UpdateBracket bracket(*this);
        RefreshNode(RootNode(), true, true);
        if (on && !m_rootedAtPath.isEmpty())
            QueueCheck(*RootNode());
    }
}

void TZavShellTree::QueueCheck(TZavShellTreeNode& node)
{
    TZavShellLink* link = ShellLink();
    if (!link || !node.AbsoluteIdList())
        return;
    auto item = std::make_shared<work::TCheckBoxWorkItem>(node.AbsoluteIdList(), this, &node,
                                                          static_cast<work::ICheckBoxViewer*>(this),
                                                          link->SelectionList());
    QueueWork(std::move(item), &node);
}

void TZavShellTree::ApplyRootRule(TZavShellTreeNode& node)
{
    TZavShellLink* link = ShellLink();
    if (!link)
        return;
    // "An entry with a drive letter" is any entry: every path is absolute here.
    const bool anyEntry = link->SelectionList()->Count() > 0;
    const bool hasPath = m_rootedAt != SF_DESKTOP && !SpecialFolderPath(m_rootedAt).isEmpty();
    if (anyEntry) {
        bool covered = false;
        node.setStateIndex(hasPath ? link->SelectionList()->GetPathState(NodePath(&node), covered) : work::ssGrayed);
    } else {
        node.setStateIndex(hasPath ? work::ssUnChecked : work::ssDisabled);
    }
}

void TZavShellTree::UpdateParentCheckStates(TZavShellTreeNode* node)
{
    TZavShellLink* link = ShellLink();
    for (; node && link; node = node->ParentNode()) {
        if (!node->ParentNode() && node == RootNode() && m_rootedAtPath.isEmpty()) {
            ApplyRootRule(*node);
            return;
        }
        if (node->stateIndex() != work::ssUnused || !m_rootedAtPath.isEmpty())
            QueueCheck(*node);
        else
            node->setStateIndex(link->SelectionList()->Count() > 0 ? work::ssGrayed : work::ssDisabled);
    }
}

void TZavShellTree::UpdateChildCheckStates(TZavShellTreeNode* node)
{
    if (!node)
        return;
    if (node->stateIndex() != work::ssUnused || !m_rootedAtPath.isEmpty())
        QueueCheck(*node);
    else
        node->setStateIndex(work::ssDisabled);
    if (node->isExpanded())
        for (int i = 0; i < node->count(); ++i)
            UpdateChildCheckStates(node->Child(i));
}

bool TZavShellTreeNode::IsChecked() const { return stateIndex() == work::ssChecked; }

void TZavShellTreeNode::SetChecked(bool checked)
{
    TZavShellTree* tree = Tree();
    TZavShellLink* link = tree ? tree->ShellLink() : nullptr;
    const int state = stateIndex();
    if (!link || (state != work::ssChecked && state != work::ssUnChecked && state != work::ssGrayed))
        return;
    TZavSelectionList* list = link->SelectionList();
    list->LockChanges();
    try {
        if (checked)
            list->AddIDList(AbsoluteIdList());
        else
            list->RemoveIDList(AbsoluteIdList());
        // Shown at once; the work items confirm it.
        setStateIndex(checked ? work::ssChecked : work::ssUnChecked);
        tree->UpdateParentCheckStates(ParentNode());
        tree->UpdateChildCheckStates(this);
    } catch (...) {
        list->UnlockChanges();
        throw;
    }
    list->UnlockChanges();
}

void TZavShellTree::ToggleCheck(TZavShellTreeNode* node)
{
    if (!node)
        return;
    tree::BusyCursor busy;
    node->SetChecked(!node->IsChecked());
}

bool TZavShellTree::CheckBoxClicked(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !ShellLink() || !m_checkboxes || !stateImages())
        return false;
    const QPoint pos = view()->viewport()->mapTo(this, event->position().toPoint());
    auto* node = static_cast<TZavShellTreeNode*>(nodeAt(pos));
    if (!node)
        return false;
    const QRect row = nodeRect(node);
    const QRect text = textRect(node);
    // The state image is the first picture of the row, left of the image.
    const int left = row.left() + 2;
    const int width = stateImages()->width();
    if (pos.x() < left || pos.x() >= left + width || text.isEmpty())
        return false;
    ToggleCheck(node);
    return true;
}

void TZavShellTree::CheckStateReady(work::TCheckBoxWorkItem& item)
{
    try {
        auto* node = static_cast<TZavShellTreeNode*>(const_cast<void*>(item.Tag()));
        if (m_destroying || !contains(node) || item.State() == node->stateIndex())
            return;
        const bool hadState = node->stateIndex() >= 0;
        node->setStateIndex(item.State());
        if (hadState && OnCheckStateChanged && ShellLink()) {
            bool covered = false;
            const work::TZavSelectionState state =
                ShellLink()->SelectionList()->GetIdListState(node->AbsoluteIdList(), covered);
            int index = 0;
            for (const framework::TreeNode* n = node; n; n = n->parent())
                index += n->index() + 1;
            OnCheckStateChanged(this, index - 1, NodePath(node), state);
        }
    } catch (...) {
        // A late state is not worth an error box.
    }
}

}  // namespace controls
