#pragma once

#include "framework/ImageList.h"
#include "framework/TreeNode.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QTreeView;
class QModelIndex;

// The framework's tree view control: nodes with lazy children (an
// "expanding" hook fills a node the first time it opens), pictures from
// image lists asked for only when a node is first drawn, one selected node
// with a change delay, in-place editing of texts and state images (check
// boxes). The nodes are the truth: selection and expansion live in them and
// in this control, and a Qt tree view only shows them, so the control works
// as a navigation model while it is hidden.
//
// Nodes added inside beginUpdate()/endUpdate() are announced to the view
// once per parent when the bracket closes, so filling a folder of 10,000
// children costs one insertion. The view's model answers data() from the
// nodes' fields only: no I/O and no user code.
//
// User-interface thread only. Every entry from Qt (signals, timer, events,
// drawing) runs the handlers guarded: an exception is shown in the error box
// and never crosses a Qt frame. Calls made by the program propagate
// exceptions of its handlers to the caller.
namespace framework {

class TreeModel;
class TreeNodeDelegate;

class TreeView : public QWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    QTreeView* view() const { return m_view; }

    // Nodes ------------------------------------------------------------------
    // The holder of the top-level nodes; not a node anybody sees.
    TreeNode& topLevel() { return *m_top; }
    const TreeNode& topLevel() const { return *m_top; }
    TreeNode* firstNode() const { return m_top->child(0); }
    // All nodes made so far.
    int totalCount() const;
    using NodeFactory = std::function<std::unique_ptr<TreeNode>()>;
    void setNodeFactory(NodeFactory factory) { m_factory = std::move(factory); }
    // Appends a child (a top-level node for none).
    TreeNode* addChild(TreeNode* parent, const QString& text);
    // Deletes the node and its children. When the selection was inside,
    // the selection moves to the node's parent (or the next top-level node)
    // as a change of selection.
    void deleteNode(TreeNode* node);
    void deleteChildren(TreeNode* node);
    // Deletes every node without any change of selection.
    void clear();
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    // Whether the node is still part of this tree.
    bool contains(const TreeNode* node) const;

    // Expansion ---------------------------------------------------------------
    // Asks the expanding handler (which may fill the node); false when it
    // refused or the node turned out to have no children.
    bool expand(TreeNode* node);
    void collapse(TreeNode* node);
    void sortChildren(TreeNode* node, const std::function<int(const TreeNode&, const TreeNode&)>& compare);

    // Selection ----------------------------------------------------------------
    TreeNode* selected() const { return m_selected; }
    // Selects through the changing handler; false when it refused. The
    // change handler follows after the change delay (at once for 0).
    bool select(TreeNode* node);
    void scrollTo(TreeNode* node);
    int changeDelay() const { return m_changeDelay; }
    void setChangeDelay(int ms) { m_changeDelay = ms; }
    // The delayed change waiting to fire.
    bool changePending() const { return m_changeTimer.isActive(); }
    void stopChangeTimer() { m_changeTimer.stop(); }
    void startChangeTimer() { m_changeTimer.start(qMax(0, m_changeDelay)); }

    // Geometry ----------------------------------------------------------------
    // The node under a point of this control; none outside any node.
    TreeNode* nodeAt(const QPoint& pos) const;
    // The node's row in this control's coordinates (empty when not shown).
    QRect nodeRect(const TreeNode* node) const;
    // Where the node's text is drawn, in this control's coordinates.
    QRect textRect(const TreeNode* node) const;
    int indent() const;
    void setIndent(int pixels);

    // Editing ---------------------------------------------------------------
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    // Opens the text editor when the editing handler allows it. Only Enter
    // (or Tab) hands the text to onEdited; Escape or a click elsewhere keeps
    // the node's text (see CaptionEditDelegate).
    bool editText(TreeNode* node);
    bool isEditing() const;
    // For onEdited refusing a text the user can correct (and has been told
    // why): the editor stays open with what was typed.
    void keepEditing() { m_keepEditing = true; }

    // Images (not owned) -------------------------------------------------------
    void setImages(ImageList* images);
    void setStateImages(ImageList* images);
    ImageList* images() const { return m_images; }
    ImageList* stateImages() const { return m_stateImages; }

    // Handlers -----------------------------------------------------------------
    // May the node open? Fill it here. Refusing keeps it closed.
    std::function<bool(TreeNode&)> onExpanding;
    // The node closed (by the program or the user).
    std::function<void(TreeNode&)> onCollapsed;
    // May the selection move to the node?
    std::function<bool(TreeNode*)> onChanging;
    // The selection moved (after the change delay).
    std::function<void(TreeNode*)> onChange;
    // The node is drawn for the first time (or again after its image index
    // went back to -1). Post slow work; changes made here are drawn at once.
    std::function<void(TreeNode&)> onImageRequest;
    std::function<bool(TreeNode&)> onEditing;
    // The user confirmed an edit; false refuses the text (see keepEditing).
    std::function<bool(TreeNode&, QString&)> onEdited;
    // How a node's text is shown, read and offered for editing (see
    // ListModel::setCaptionText); the node's text stays as it is.
    using CaptionText = QString (*)(const QString&);
    void setCaptionText(CaptionText shown) { m_captionText = shown; }
    QString shownText(const TreeNode& node) const;
    std::function<void(TreeNode&)> onEditCanceled;
    std::function<QColor(const TreeNode&)> onNodeColour;

    // Called by the nodes, the model and the delegate.
    void nodeChanged(TreeNode* node);
    void hasChildrenChanged(TreeNode* node);
    void requestImage(TreeNode& node);
    QColor nodeColour(const TreeNode& node) const;
    // False when the editor is to stay open.
    bool commitEdit(TreeNode& node, const QString& text);
    void editClosed(TreeNode* node, bool committed);

private:
    QModelIndex indexOf(const TreeNode* node) const;
    TreeNode* nodeOf(const QModelIndex& index) const;
    // Announces the children appended during an update bracket.
    void flush(TreeNode* node);
    void flushAll(TreeNode* node);
    void viewCurrentChanged(const QModelIndex& current);
    void viewExpanded(const QModelIndex& index);
    void viewCollapsed(const QModelIndex& index);
    void syncViewSelection();
    void fireChange();
    void countNodes(const TreeNode& node, int& n) const;
    void forget(const TreeNode* node);
    void renumber(TreeNode* holder, int from);

    QSet<const TreeNode*> m_alive;

    std::unique_ptr<TreeNode> m_top;
    TreeModel* m_model;
    TreeNodeDelegate* m_delegate;
    QTreeView* m_view;
    NodeFactory m_factory;
    QPointer<ImageList> m_images;
    QPointer<ImageList> m_stateImages;
    TreeNode* m_selected = nullptr;
    TreeNode* m_editing = nullptr;
    QTimer m_changeTimer;
    int m_changeDelay = 0;
    int m_updateDepth = 0;
    bool m_readOnly = false;
    bool m_keepEditing = false;
    CaptionText m_captionText = nullptr;
    bool m_syncing = false;
    bool m_layoutDirty = false;
};

}  // namespace framework
