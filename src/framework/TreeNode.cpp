/*
 * Gives a tree node its navigation and its change reports. Siblings are found by the cached row,
 * through the parent or, for top-level nodes, through the owner's top-level holder. Each setter
 * stores a value only when it differs and then tells the owning TreeView, so the views redraw. A
 * node without an owner changes without reporting.
 */
#include "framework/TreeNode.h"

#include "framework/TreeView.h"

namespace framework {

TreeNode::~TreeNode() = default;

int TreeNode::level() const
{
    int n = 0;
    // Counts ancestors. Top-level nodes have a null parent, so the holder is not counted.
    for (const TreeNode* p = m_parent; p; p = p->m_parent)
        ++n;
    return n;
}

TreeNode* TreeNode::child(int i) const
{
    return i >= 0 && i < count() ? m_children[std::size_t(i)].get() : nullptr;
}

int TreeNode::index() const { return m_row; }

TreeNode* TreeNode::nextSibling() const
{
    // Relies on m_row being current. child() turns an out-of-range row into null, such as -1 when
    // asking for the first node's previous sibling.
    const TreeNode* holder = m_parent ? m_parent : &m_owner->topLevel();
    return holder->child(index() + 1);
}

TreeNode* TreeNode::previousSibling() const
{
    const TreeNode* holder = m_parent ? m_parent : &m_owner->topLevel();
    return holder->child(index() - 1);
}

bool TreeNode::isAncestorOf(const TreeNode* other) const
{
    // Starts from the other node's parent, so a node is not its own ancestor; a null node gives
    // false.
    for (const TreeNode* p = other ? other->m_parent : nullptr; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

void TreeNode::changed()
{
    if (m_owner)
        m_owner->nodeChanged(this);
}

void TreeNode::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void TreeNode::setImageIndex(int index)
{
    // A negative index clears the request mark even when the index is unchanged, so the next
    // drawing asks for the picture again.
    if (index < 0)
        m_imageRequested = false;
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    changed();
}

void TreeNode::setSelectedImageIndex(int index)
{
    if (index == m_selectedImageIndex)
        return;
    m_selectedImageIndex = index;
    changed();
}

void TreeNode::setOverlayIndex(int index)
{
    if (index == m_overlayIndex)
        return;
    m_overlayIndex = index;
    changed();
}

void TreeNode::setStateIndex(int index)
{
    if (index == m_stateIndex)
        return;
    m_stateIndex = index;
    changed();
}

void TreeNode::setCut(bool on)
{
    if (on == m_cut)
        return;
    m_cut = on;
    changed();
}

void TreeNode::setDropHighlighted(bool on)
{
    if (on == m_dropHighlighted)
        return;
    m_dropHighlighted = on;
    changed();
}

void TreeNode::setHasChildren(bool on)
{
    if (on == m_hasChildren)
        return;
    m_hasChildren = on;
    // This change goes to a separate owner call, because the expand button needs the view to ask
    // again rather than only redraw the row.
    if (m_owner)
        m_owner->hasChildrenChanged(this);
}

}  // namespace framework
