/*
 * Adapts the TreeView's own node tree to Qt's model interface and draws its rows. Each index
 * carries its TreeNode as the internal pointer, and the invalid index stands for the owner's
 * top-level holder. Qt sees only the first m_reported children of a node, so nodes appended inside
 * an update bracket stay hidden until the owner announces them. The delegate lays a row out as
 * state image, image and text, and asks the owner for a node's picture when the node is first
 * drawn. It commits edits through the owner's commitEdit, which can keep the editor open.
 */
#include "framework/ErrorBox.h"
#include "framework/TreeView_p.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace framework {

namespace {

constexpr int kPad = 2;

QSize imageSize(const ImageList* images)
{
    // A missing image list, or one of zero width, falls back to 16 by 16, so rows keep their
    // height and the text keeps its place without pictures.
    return images && images->width() > 0 ? QSize(images->width(), images->height()) : QSize(16, 16);
}

}  // namespace

// ---- Model ------------------------------------------------------------------------------

TreeNode* TreeModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index maps to the top-level holder, which has no index of its own.
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : &m_owner->topLevel();
}

QModelIndex TreeModel::indexOf(const TreeNode* node) const
{
    if (!node || node == &m_owner->topLevel())
        return {};
    // A negative row means the node has no place among its siblings, and so it gets no index.
    const int row = node->index();
    if (row < 0)
        return {};
    const TreeNode* holder = node->parent() ? node->parent() : &m_owner->topLevel();
    // Children not yet announced have no index.
    if (row >= holder->m_reported)
        return {};
    return createIndex(row, 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TreeNode* holder = nodeOf(parent);
    // Only column 0 exists, and rows past the reported count stay hidden from Qt.
    if (column != 0 || row < 0 || row >= holder->m_reported)
        return {};
    return createIndex(row, 0, holder->child(row));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    // For a top-level node the parent is null, and indexOf turns that into the invalid index.
    const TreeNode* node = child.isValid() ? nodeOf(child) : nullptr;
    return node ? indexOf(node->parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->m_reported;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    const TreeNode* node = nodeOf(parent);
    // A node with no reported children still answers true when it says it has children. This draws
    // its expand button, and expanding can then fetch them. The top level counts reported rows
    // only.
    return node->m_reported > 0 || (parent.isValid() && node->hasChildren());
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TreeNode* node = nodeOf(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return m_owner->shownText(*node);
    return {};
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable only while the owner is not read-only.
    if (!m_owner->readOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

// ---- Delegate ---------------------------------------------------------------------------

TreeNodeDelegate::TreeNodeDelegate(TreeView* owner, TreeModel* model)
    : CaptionEditDelegate(owner), m_owner(owner), m_model(model)
{
    // The tree opens editors only through its owner, which asks first.
    setTabEditsNext(false);
}

TreeNodeDelegate::Parts TreeNodeDelegate::partsOf(const QRect& row, const QFontMetrics& metrics) const
{
    Parts parts;
    // Lays out left to right with kPad gaps: the state image (only for a state list with a width),
    // then the image slot (kept even without images), then the text after a double gap. Example:
    // 16-pixel images, no state list and row.x() 0 put the image at x 2 and the text at 2 + 16 + 4
    // = 22.
    int x = row.x() + kPad;
    if (const ImageList* state = m_owner->stateImages(); state && state->width() > 0) {
        const QSize size = imageSize(state);
        parts.state = QRect(QPoint(x, row.y() + (row.height() - size.height()) / 2), size);
        x += size.width() + kPad;
    }
    const QSize size = imageSize(m_owner->images());
    parts.image = QRect(QPoint(x, row.y() + (row.height() - size.height()) / 2), size);
    x += size.width() + kPad * 2;
    // The text rectangle is only two spaces wide; paint and the owner's textRect widen it to the
    // row's right edge themselves.
    parts.text = QRect(x, row.y(), metrics.horizontalAdvance(QStringLiteral(" ")) * 2, row.height());
    return parts;
}

void TreeNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TreeNode* node = m_model->nodeOf(index);
    if (!index.isValid() || !node)
        return;
    // The first drawing asks for the picture. The handler may delete the node, so drawing stops if
    // the owner no longer holds it.
    if (!node->imageRequested()) {
        m_owner->requestImage(*node);
        if (!m_owner->contains(node))
            return;
    }
    QStyleOptionViewItem opt = option;
    // A drop target is drawn as selected without changing the selection.
    if (node->isDropHighlighted())
        opt.state |= QStyle::State_Selected;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const QFontMetrics metrics(opt.font);
    Parts parts = partsOf(opt.rect, metrics);
    if (ImageList* state = m_owner->stateImages(); state && node->stateIndex() >= 0)
        state->draw(*painter, parts.state.x(), parts.state.y(), node->stateIndex());
    if (ImageList* images = m_owner->images()) {
        const bool selected = node == m_owner->selected();
        // The selected picture is used only for the owner's selected node, and only when it is
        // set; otherwise the normal image is drawn.
        const int image = selected && node->selectedImageIndex() >= 0 ? node->selectedImageIndex() : node->imageIndex();
        painter->save();
        // Cut nodes draw image and overlay at half opacity. save and restore keep that opacity
        // away from the text.
        if (node->isCut())
            painter->setOpacity(0.5);
        if (image >= 0)
            images->draw(*painter, parts.image.x(), parts.image.y(), image);
        // The overlay is drawn over the image at the same spot.
        if (node->overlayIndex() >= 0)
            images->draw(*painter, parts.image.x(), parts.image.y(), node->overlayIndex());
        painter->restore();
    }
    QColor colour;
    // The selection colour wins over a node colour from the owner. An invalid colour means the
    // owner gave none.
    if (opt.state & QStyle::State_Selected)
        colour = opt.palette.color(QPalette::HighlightedText);
    else if (const QColor custom = m_owner->nodeColour(*node); custom.isValid())
        colour = custom;
    else
        colour = opt.palette.color(QPalette::Text);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(colour);
    // The text runs from its start to the row's right edge and is elided to fit; qMax keeps the
    // width from going negative in narrow rows.
    const QRect text(parts.text.x(), opt.rect.y(), qMax(0, opt.rect.right() - parts.text.x()), opt.rect.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(m_owner->shownText(*node), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize TreeNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // From the font and the image sizes only: Qt asks this for rows nobody
    // draws.
    const QFontMetrics metrics(option.font);
    // Row height is the larger of the font and image heights plus a pad above and below. Example:
    // 15-pixel text and 16-pixel images give 20.
    const int height = qMax(metrics.height(), imageSize(m_owner->images()).height()) + kPad * 2;
    const TreeNode* node = m_model->nodeOf(index);
    const Parts parts = partsOf(QRect(0, 0, 0, height), metrics);
    const int text = index.isValid() && node ? metrics.horizontalAdvance(m_owner->shownText(*node)) : 0;
    // Width is the text start plus the text's advance plus two pads.
    return {parts.text.x() + text + kPad * 2, height};
}

QWidget* TreeNodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // committed is reset for each new editor, so closeEditor reports the outcome of this editor
    // only; the const_cast is needed because createEditor is const.
    const_cast<TreeNodeDelegate*>(this)->committed = false;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(true);
    return edit;
}

void TreeNodeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(m_owner->shownText(*m_model->nodeOf(index)));
        // The whole caption starts selected, so typing replaces it.
        edit->selectAll();
    }
}

void TreeNodeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    TreeNode* node = m_model->nodeOf(index);
    // Writes nothing unless confirming() holds, the editor is a line edit and the index names a
    // node.
    if (!confirming() || !edit || !index.isValid() || !node)
        return;
    const QString text = edit->text();
    bool done = true;
    // The owner's answer decides the outcome. True records a commit, which the closeEditor handler
    // reads; false keeps the editor open through keepEditorOpen.
    guarded([&] { done = m_owner->commitEdit(*node, text); });
    // An editor kept open ends later, taken or cancelled.
    if (done)
        const_cast<TreeNodeDelegate*>(this)->committed = true;
    else
        keepEditorOpen();
}

}  // namespace framework
