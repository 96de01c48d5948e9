#pragma once

#include <QString>

#include <memory>
#include <vector>

// One node of the framework's tree view: text, pictures (image, selected
// image, overlay, state image), the marks a shell view sets (cut, drop
// highlight), whether it says it has children (its expand button) and
// whether it is expanded. The node owns its children. Nodes hold their own
// state, so a tree works as a navigation model while no view shows it.
//
// User-interface thread only. Changes go through the owning TreeView, which
// tells the views; a node alone never talks to Qt.
namespace framework {

class TreeView;

class TreeNode {
public:
    TreeNode() = default;
    virtual ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    TreeView* owner() const { return m_owner; }
    TreeNode* parent() const { return m_parent; }
    // 0 for the nodes of the top level.
    int level() const;
    int count() const { return int(m_children.size()); }
    TreeNode* child(int i) const;
    // Position among its siblings.
    int index() const;
    TreeNode* nextSibling() const;
    TreeNode* previousSibling() const;
    bool isAncestorOf(const TreeNode* other) const;

    const QString& text() const { return m_text; }
    int imageIndex() const { return m_imageIndex; }
    int selectedImageIndex() const { return m_selectedImageIndex; }
    int overlayIndex() const { return m_overlayIndex; }
    int stateIndex() const { return m_stateIndex; }
    bool isCut() const { return m_cut; }
    bool isDropHighlighted() const { return m_dropHighlighted; }
    // The expand button: shown while this is true, whether or not the
    // children have been made yet.
    bool hasChildren() const { return m_hasChildren; }
    bool isExpanded() const { return m_expanded; }
    // Its children are still being made elsewhere (a background listing):
    // it opens with none yet, keeping its button, and they show as added.
    bool childrenComing() const { return m_childrenComing; }
    void setChildrenComing(bool on) { m_childrenComing = on; }
    // Set when the node's picture was asked for (its first drawing);
    // cleared when the image index is set back to -1.
    bool imageRequested() const { return m_imageRequested; }
    void setImageRequested(bool on) { m_imageRequested = on; }

    // Setters report the change to the views of the owner.
    void setText(const QString& text);
    void setImageIndex(int index);
    void setSelectedImageIndex(int index);
    void setOverlayIndex(int index);
    void setStateIndex(int index);
    void setCut(bool on);
    void setDropHighlighted(bool on);
    void setHasChildren(bool on);

private:
    friend class TreeView;
    friend class TreeModel;
    void changed();

    TreeView* m_owner = nullptr;
    TreeNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
    // Children the views know of; the rest were appended inside an update
    // bracket and are announced when it closes.
    int m_reported = 0;
    // Position among the siblings, kept current by the owner.
    int m_row = 0;
    QString m_text;
    int m_imageIndex = -1;
    int m_selectedImageIndex = -1;
    int m_overlayIndex = -1;
    int m_stateIndex = -1;
    bool m_cut = false;
    bool m_dropHighlighted = false;
    bool m_hasChildren = false;
    bool m_expanded = false;
    bool m_childrenComing = false;
    bool m_imageRequested = false;
};

}  // namespace framework
