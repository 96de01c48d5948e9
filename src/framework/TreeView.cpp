/*
 * Owns the node tree and keeps the Qt tree view in step with it. Nodes are added and removed here,
 * announced to the model through their m_reported counts, and tracked in m_alive, so contains()
 * can tell whether a handler deleted a node. Between beginUpdate and endUpdate, new children stay
 * unannounced and layout refreshes are held back. endUpdate then announces them, reopens expanded
 * nodes and syncs the selection. The owner's selection, expansion and edit state are the truth:
 * view signals become calls on the owner, and m_syncing marks the owner's own view changes so
 * their echoes are ignored.
 */
#include "framework/TreeView.h"

#include "framework/ErrorBox.h"
#include "framework/TreeView_p.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace framework {

TreeView::TreeView(QWidget* parent)
    : QWidget(parent), m_top(std::make_unique<TreeNode>()), m_model(new TreeModel(this)),
      m_delegate(new TreeNodeDelegate(this, m_model)), m_view(new TreeQtView(this))
{
    m_top->m_owner = this;
    // The default factory; addChild also falls back to a plain node if a factory returns null.
    m_factory = [] { return std::make_unique<TreeNode>(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setItemDelegate(m_delegate);
    // No edit triggers, so editors open only through editText, which asks onEditing first.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setModel(m_model);
    m_view->setAccessibleName(QStringLiteral("Folders"));
    setFocusProxy(m_view);
    m_changeTimer.setSingleShot(true);
    // The single-shot timer delays selection change reports by the change delay.
    connect(&m_changeTimer, &QTimer::timeout, this, [this] { guarded([&] { fireChange(); }); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { guarded([&] { viewCurrentChanged(current); }); });
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        guarded([&] { viewExpanded(index); });
    });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        guarded([&] { viewCollapsed(index); });
    });
    // The editing node is cleared before editClosed runs, so handlers see no edit in progress.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        guarded([&] {
            TreeNode* node = m_editing;
            m_editing = nullptr;
            editClosed(node, m_delegate->committed);
        });
    });
}

TreeView::~TreeView()
{
    // Stopping the timer keeps a pending change report from firing during teardown.
    m_changeTimer.stop();
    // The view goes first, so nothing draws or asks nodes while they go.
    delete m_view;
    m_view = nullptr;
    // The selection and the live set are cleared before the children are destroyed, so neither
    // refers to nodes while they go.
    m_selected = nullptr;
    m_alive.clear();
    m_top->m_children.clear();
}

// ---- Nodes ------------------------------------------------------------------------------

void TreeView::countNodes(const TreeNode& node, int& n) const
{
    // Counts every descendant, but not the node passed in.
    for (const auto& c : node.m_children) {
        ++n;
        countNodes(*c, n);
    }
}

int TreeView::totalCount() const
{
    int n = 0;
    countNodes(*m_top, n);
    return n;
}

// A raw pointer can outlive its node; membership in m_alive is how callers check that the node
// still exists.
bool TreeView::contains(const TreeNode* node) const { return node && m_alive.contains(node); }

void TreeView::forget(const TreeNode* node)
{
    // Removes the whole subtree from the live set.
    m_alive.remove(node);
    for (const auto& c : node->m_children)
        forget(c.get());
}

void TreeView::renumber(TreeNode* holder, int from)
{
    // Rewrites the rows from `from` onward after an insertion or removal, so index() matches the
    // vector position again.
    for (std::size_t i = std::size_t(qMax(0, from)); i < holder->m_children.size(); ++i)
        holder->m_children[i]->m_row = int(i);
}

TreeNode* TreeView::addChild(TreeNode* parent, const QString& text)
{
    TreeNode* holder = parent ? parent : m_top.get();
    std::unique_ptr<TreeNode> made = m_factory();
    if (!made)
        made = std::make_unique<TreeNode>();
    TreeNode* node = made.get();
    node->m_owner = this;
    node->m_parent = parent;
    node->m_text = text;
    // The new child goes last, so its row is the current count.
    node->m_row = holder->count();
    m_alive.insert(node);
    holder->m_children.push_back(std::move(made));
    // Outside a bracket the child is announced at once. Inside one it waits, but a parent without
    // an expand button gets a layout refresh (held back by the bracket) so the button appears.
    if (m_updateDepth == 0)
        flush(holder);
    else if (holder != m_top.get() && !holder->m_hasChildren)
        hasChildrenChanged(holder);
    return node;
}

void TreeView::flush(TreeNode* holder)
{
    const int actual = holder->count();
    // The reported count is clamped first, so it never exceeds the real children.
    if (holder->m_reported > actual)
        holder->m_reported = actual;
    if (holder->m_reported == actual)
        return;
    // A parent that is itself unannounced gets its children with it.
    if (holder != m_top.get() && !indexOf(holder).isValid()) {
        holder->m_reported = actual;
        return;
    }
    // Example: 3 reported out of 5 children announces rows 3 to 4. m_reported changes between
    // begin and end, so rowCount gives the new count when Qt asks.
    m_model->beginInsertRows(indexOf(holder), holder->m_reported, actual - 1);
    holder->m_reported = actual;
    m_model->endInsertRows();
    // Rows inserted under an expanded node are reopened in the view.
    if (holder->m_expanded && m_view)
        m_view->setExpanded(indexOf(holder), true);
}

void TreeView::flushAll(TreeNode* holder)
{
    // Records what was shown before flushing, so only newly announced children are reopened.
    const int before = holder->m_reported;
    flush(holder);
    for (int i = 0; i < holder->count(); ++i) {
        TreeNode* c = holder->child(i);
        flushAll(c);
        // Nodes announced just now: show them open where they are open.
        if (i >= before && c->m_expanded && m_view) {
            m_syncing = true;
            m_view->setExpanded(indexOf(c), true);
            m_syncing = false;
        }
    }
}

void TreeView::beginUpdate()
{
    // Only the outermost bracket turns view updates off; nested brackets only count.
    if (m_updateDepth++ == 0 && m_view)
        m_view->setUpdatesEnabled(false);
}

void TreeView::endUpdate()
{
    // An unmatched endUpdate at depth 0 does nothing, and only the outermost end goes on.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // Announces every pending child. A single layout refresh then covers all the has-children
    // changes held back in the bracket, and the selection held back meanwhile reaches the view.
    flushAll(m_top.get());
    if (m_layoutDirty) {
        m_layoutDirty = false;
        emit m_model->layoutAboutToBeChanged();
        emit m_model->layoutChanged();
    }
    syncViewSelection();
    if (m_view)
        m_view->setUpdatesEnabled(true);
}

void TreeView::deleteNode(TreeNode* node)
{
    if (!contains(node))
        return;
    TreeNode* holder = node->m_parent ? node->m_parent : m_top.get();
    // Whether the selection lies in the doomed subtree is taken before anything is removed.
    const bool selectionInside = m_selected && (m_selected == node || node->isAncestorOf(m_selected));
    if (m_editing && (m_editing == node || node->isAncestorOf(m_editing))) {
        m_editing = nullptr;
        static_cast<TreeQtView*>(m_view)->cancelEdit();
    }
    // The successor is the parent, or for a top-level node the next sibling, else the previous
    // one. It gets the selection if the deleted subtree held it.
    TreeNode* successor = node->m_parent ? node->m_parent : node->nextSibling();
    if (!successor && !node->m_parent)
        successor = node->previousSibling();
    if (selectionInside) {
        m_selected = nullptr;
        // Drops a pending change report for a node about to go.
        m_changeTimer.stop();
    }
    const int row = node->index();
    // The subtree is forgotten before it is destroyed, so handlers that run meanwhile see it as
    // gone.
    forget(node);
    std::unique_ptr<TreeNode> gone;
    // A row Qt knows of is removed inside begin/endRemoveRows, with m_syncing set so the view's
    // change of current index is not taken as a user selection. An unannounced row is simply
    // erased.
    if (row < holder->m_reported && m_view) {
        m_syncing = true;
        m_model->beginRemoveRows(indexOf(holder), row, row);
        gone = std::move(holder->m_children[std::size_t(row)]);
        holder->m_children.erase(holder->m_children.begin() + row);
        --holder->m_reported;
        m_model->endRemoveRows();
        m_syncing = false;
    } else {
        gone = std::move(holder->m_children[std::size_t(row)]);
        holder->m_children.erase(holder->m_children.begin() + row);
        if (row < holder->m_reported)
            --holder->m_reported;
    }
    renumber(holder, row);
    // The subtree is destroyed only after the model and the row numbers agree again.
    gone.reset();
    if (selectionInside && successor)
        select(successor);
}

void TreeView::deleteChildren(TreeNode* node)
{
    // A node that is not held, or has no children, is only marked collapsed.
    if (!contains(node) || node->count() == 0) {
        if (node)
            node->m_expanded = false;
        return;
    }
    // One removal for all of them: a folder may hold thousands.
    const bool selectionInside = node->isAncestorOf(m_selected);
    if (m_editing && node->isAncestorOf(m_editing)) {
        m_editing = nullptr;
        static_cast<TreeQtView*>(m_view)->cancelEdit();
    }
    if (selectionInside) {
        m_selected = nullptr;
        m_changeTimer.stop();
    }
    for (const auto& c : node->m_children)
        forget(c.get());
    // The children are moved out first, so they are destroyed after endRemoveRows and not while Qt
    // is still removing their rows.
    std::vector<std::unique_ptr<TreeNode>> gone;
    const QModelIndex index = indexOf(node);
    if (node->m_reported > 0 && index.isValid()) {
        m_syncing = true;
        m_model->beginRemoveRows(index, 0, node->m_reported - 1);
        gone = std::move(node->m_children);
        node->m_children.clear();
        node->m_reported = 0;
        m_model->endRemoveRows();
        m_syncing = false;
    } else {
        gone = std::move(node->m_children);
        node->m_children.clear();
        node->m_reported = 0;
    }
    gone.clear();
    // collapse also calls onCollapsed. A selection that was inside moves to the node itself.
    collapse(node);
    if (selectionInside)
        select(node);
}

void TreeView::clear()
{
    m_changeTimer.stop();
    m_selected = nullptr;
    m_editing = nullptr;
    // A model reset drops every index at once, and m_syncing hides the view's reaction from the
    // selection logic.
    m_syncing = true;
    m_model->beginResetModel();
    m_top->m_children.clear();
    m_top->m_reported = 0;
    m_alive.clear();
    m_model->endResetModel();
    m_syncing = false;
}

// ---- Expansion ------------------------------------------------------------------------

bool TreeView::expand(TreeNode* node)
{
    if (!contains(node))
        return false;
    if (!node->m_expanded) {
        if (node->count() == 0 && !node->m_hasChildren)
            return false;
        // onExpanding may fill the children or delete the node, so the node is checked again
        // afterward.
        if (onExpanding && !onExpanding(*node))
            return false;
        if (!contains(node))
            return false;
        // A node still empty and not awaiting children loses its expand button and stays closed.
        if (node->count() == 0 && !node->m_childrenComing) {
            node->setHasChildren(false);
            return false;
        }
        node->m_expanded = true;
    }
    TreeNode* holder = node->m_parent ? node->m_parent : m_top.get();
    // Outside a bracket, the node's own row and its children are announced before it opens in the
    // view.
    if (m_updateDepth == 0)
        flush(holder), flush(node);
    if (m_view) {
        m_syncing = true;
        m_view->setExpanded(indexOf(node), true);
        m_syncing = false;
    }
    return true;
}

void TreeView::collapse(TreeNode* node)
{
    if (!contains(node))
        return;
    node->m_expanded = false;
    if (m_view) {
        m_syncing = true;
        m_view->setExpanded(indexOf(node), false);
        m_syncing = false;
    }
    if (onCollapsed)
        onCollapsed(*node);
}

void TreeView::sortChildren(TreeNode* node, const std::function<int(const TreeNode&, const TreeNode&)>& compare)
{
    TreeNode* holder = node ? node : m_top.get();
    if (holder->count() < 2)
        return;
    // Pending children are announced first, so the reported count matches the children while the
    // layout changes.
    flush(holder);
    const bool shown = holder == m_top.get() || indexOf(holder).isValid();
    if (shown)
        emit m_model->layoutAboutToBeChanged();
    std::vector<std::unique_ptr<TreeNode>> sorted = std::move(holder->m_children);
    holder->m_children.clear();
    // stable_sort keeps equal nodes in their old order. If compare throws, the children are put
    // back in whatever order the sort left them, renumbered, and the layout change is closed
    // before rethrowing.
    try {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
    } catch (...) {
        holder->m_children = std::move(sorted);
        renumber(holder, 0);
        if (shown)
            emit m_model->layoutChanged();
        throw;
    }
    holder->m_children = std::move(sorted);
    renumber(holder, 0);
    if (shown) {
        // Persistent indexes of the holder's children still carry old rows; each moves to its
        // node's new row, e.g. a node sorted from row 4 to row 0 gets row 0. For the top level,
        // node is null, which matches the null parent of top-level nodes.
        for (const QModelIndex& old : m_model->persistentIndexList()) {
            auto* n = static_cast<TreeNode*>(old.internalPointer());
            if (n && n->m_parent == node)
                m_model->changePersistentIndex(old, m_model->createIndex(n->index(), 0, n));
        }
        emit m_model->layoutChanged();
    }
}

void TreeView::viewExpanded(const QModelIndex& index)
{
    if (m_syncing)
        return;
    TreeNode* node = nodeOf(index);
    // A refused expansion is undone in the view, so the arrow matches the node.
    if (node && !expand(node)) {
        m_syncing = true;
        m_view->setExpanded(index, false);
        m_syncing = false;
    }
}

void TreeView::viewCollapsed(const QModelIndex& index)
{
    if (m_syncing)
        return;
    // A collapse in the view is only recorded and reported; the view already shows it.
    if (TreeNode* node = nodeOf(index)) {
        node->m_expanded = false;
        if (onCollapsed)
            onCollapsed(*node);
    }
}

// ---- Selection ------------------------------------------------------------------------

bool TreeView::select(TreeNode* node)
{
    if (node && !contains(node))
        return false;
    // Selecting the current node again only resyncs the view, with no onChanging call and no
    // change report.
    if (node == m_selected) {
        syncViewSelection();
        return true;
    }
    // When onChanging refuses, the view's selection goes back to the old node.
    if (onChanging && !onChanging(node)) {
        syncViewSelection();
        return false;
    }
    m_selected = node;
    // The path to the node opens, as a tree shows a selection.
    for (TreeNode* p = node ? node->m_parent : nullptr; p; p = p->m_parent)
        if (!p->m_expanded)
            expand(p);
    syncViewSelection();
    // Redraws the new node, so its selected picture shows.
    nodeChanged(node);
    // A delay of 0 or less reports at once. Otherwise each selection within the delay restarts the
    // timer, and only the last one is reported.
    if (m_changeDelay <= 0)
        fireChange();
    else
        m_changeTimer.start(m_changeDelay);
    return true;
}

void TreeView::fireChange()
{
    m_changeTimer.stop();
    if (onChange)
        onChange(m_selected);
}

void TreeView::syncViewSelection()
{
    // Inside a bracket the view is left alone, and endUpdate syncs it once at the end.
    if (!m_view || m_updateDepth > 0)
        return;
    m_syncing = true;
    const QModelIndex index = indexOf(m_selected);
    // A null or unannounced selection clears the view's selection.
    if (index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_view->selectionModel()->clear();
    m_syncing = false;
}

void TreeView::viewCurrentChanged(const QModelIndex& current)
{
    if (m_syncing)
        return;
    TreeNode* node = nodeOf(current);
    // User moves in the view go through select(), so onChanging can refuse them.
    if (node && node != m_selected)
        select(node);
}

void TreeView::scrollTo(TreeNode* node)
{
    const QModelIndex index = indexOf(node);
    if (index.isValid() && m_view)
        m_view->scrollTo(index);
}

// ---- Geometry -------------------------------------------------------------------------

TreeNode* TreeView::nodeAt(const QPoint& pos) const
{
    // pos is in this widget's coordinates and is mapped into the viewport's.
    const QPoint at = m_view->viewport()->mapFrom(this, pos);
    const QModelIndex index = m_view->indexAt(at);
    return index.isValid() ? nodeOf(index) : nullptr;
}

QRect TreeView::nodeRect(const TreeNode* node) const
{
    const QModelIndex index = indexOf(node);
    if (!index.isValid())
        return {};
    const QRect r = m_view->visualRect(index);
    // An empty visual rectangle gives an empty result.
    if (r.isEmpty())
        return {};
    return QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size());
}

QRect TreeView::textRect(const TreeNode* node) const
{
    const QRect row = nodeRect(node);
    if (row.isEmpty())
        return {};
    const TreeNodeDelegate::Parts parts = m_delegate->partsOf(row, QFontMetrics(font()));
    // Spans from the text start to the row's right edge, at least 1 pixel wide.
    return QRect(parts.text.x(), row.y(), qMax(1, row.right() - parts.text.x()), row.height());
}

int TreeView::indent() const { return m_view->indentation(); }

void TreeView::setIndent(int pixels) { m_view->setIndentation(pixels); }

// ---- Editing ---------------------------------------------------------------------------

bool TreeView::editText(TreeNode* node)
{
    if (!contains(node) || m_readOnly)
        return false;
    if (onEditing && !onEditing(*node))
        return false;
    // Every pending child is announced first, so a node added inside a bracket can still be
    // edited.
    flushAll(m_top.get());
    const QModelIndex index = indexOf(node);
    if (!index.isValid())
        return false;
    m_view->scrollTo(index);
    m_editing = node;
    m_view->edit(index);
    // edit() may not open an editor. The view's editing state tells whether it did, and m_editing
    // is undone if it did not.
    if (!static_cast<TreeQtView*>(m_view)->editing()) {
        m_editing = nullptr;
        return false;
    }
    return true;
}

bool TreeView::isEditing() const { return m_view && static_cast<TreeQtView*>(m_view)->editing(); }

QString TreeView::shownText(const TreeNode& node) const
{
    return m_captionText ? m_captionText(node.text()) : node.text();
}

bool TreeView::commitEdit(TreeNode& node, const QString& text)
{
    // Taken back as shown: the node keeps its own text (see the list's editor).
    QString edited = text == shownText(node) ? node.text() : text;
    m_keepEditing = false;
    // When onEdited refuses, the editor closes unless m_keepEditing was set while the handler ran;
    // the exchange also resets the flag.
    if (onEdited && !onEdited(node, edited))
        return !std::exchange(m_keepEditing, false);
    m_keepEditing = false;
    // The handler may have deleted the node, so the text is set only while the node is still held.
    if (contains(&node))
        node.setText(edited);
    return true;
}

void TreeView::editClosed(TreeNode* node, bool committed)
{
    // onEditCanceled is called only for an editor closed without a commit, on a node that is still
    // held.
    if (!committed && node && contains(node) && onEditCanceled)
        onEditCanceled(*node);
}

// ---- Pictures and changes -----------------------------------------------------------

void TreeView::setImages(ImageList* images)
{
    m_images = images;
    // Pictures are looked up when rows are drawn, so a repaint shows the new list.
    if (m_view)
        m_view->viewport()->update();
}

void TreeView::setStateImages(ImageList* images)
{
    m_stateImages = images;
    if (m_view)
        m_view->viewport()->update();
}

void TreeView::requestImage(TreeNode& node)
{
    // The node is marked before the handler runs, so a redraw the handler causes does not ask
    // again.
    node.m_imageRequested = true;
    guarded([&] {
        if (onImageRequest)
            onImageRequest(node);
    });
}

QColor TreeView::nodeColour(const TreeNode& node) const
{
    QColor colour;
    // The handler runs guarded; without one the colour stays invalid, which means the default.
    guarded([&] {
        if (onNodeColour)
            colour = onNodeColour(node);
    });
    return colour;
}

void TreeView::nodeChanged(TreeNode* node)
{
    // A node Qt does not know of yet needs no redraw.
    const QModelIndex index = indexOf(node);
    if (index.isValid())
        emit m_model->dataChanged(index, index);
}

void TreeView::hasChildrenChanged(TreeNode* node)
{
    // The expand button is drawn from hasChildren(); a layout change makes
    // the view ask again.
    if (!indexOf(node).isValid())
        return;
    // Inside a bracket the refresh is held back, and endUpdate sends one for all of them.
    if (m_updateDepth > 0) {
        m_layoutDirty = true;
        return;
    }
    emit m_model->layoutAboutToBeChanged();
    emit m_model->layoutChanged();
}

QModelIndex TreeView::indexOf(const TreeNode* node) const { return m_model->indexOf(node); }

TreeNode* TreeView::nodeOf(const QModelIndex& index) const
{
    // The invalid index gives null here, while the model's nodeOf maps it to the top-level holder.
    return index.isValid() ? m_model->nodeOf(index) : nullptr;
}

}  // namespace framework
