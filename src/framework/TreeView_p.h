#pragma once

#include "framework/CaptionEditDelegate.h"
#include "framework/HiddenViews_p.h"
#include "framework/TreeView.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeView>

// The Qt side of TreeView: a model that reads the nodes and a delegate that
// draws them. data() answers the text only, from the node; pictures are
// drawn by the delegate, whose first drawing of a node is the one place its
// picture is asked for. User-interface thread only.
namespace framework {

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(TreeView* owner) : QAbstractItemModel(owner), m_owner(owner) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex&) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;

    // The model's protected announcements, for the owner.
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndex;
    using QAbstractItemModel::createIndex;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;

private:
    TreeView* m_owner;
};

// The Qt view, with the editing state its owner needs to see.
class TreeQtView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    bool editing() const { return state() == EditingState; }
    QRect visualRect(const QModelIndex& index) const override
    {
        return hasScreenPlace(this) ? QTreeView::visualRect(index) : QRect();
    }
    // Closes an open editor without taking its text.
    void cancelEdit()
    {
        for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
};

// Ends the editor as CaptionEditDelegate says: only Enter (or Tab) renames.
class TreeNodeDelegate : public CaptionEditDelegate {
    Q_OBJECT
public:
    TreeNodeDelegate(TreeView* owner, TreeModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Where the state image, the image and the text go in a row.
    struct Parts {
        QRect state;
        QRect image;
        QRect text;
    };
    Parts partsOf(const QRect& row, const QFontMetrics& metrics) const;

    bool committed = false;

private:
    TreeView* m_owner;
    TreeModel* m_model;
};

}  // namespace framework
