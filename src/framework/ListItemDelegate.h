#pragma once

#include "framework/CaptionEditDelegate.h"
#include "framework/ListView.h"

// Draws the items of one presentation of a ListView straight from the item
// objects: state image, image, overlay and caption in the cell the view
// gives, sub items in the details columns. sizeHint answers the uniform cell
// without looking at the item, so Qt never measures items one by one. The
// first drawing of an item asks the list for its picture; that is the only
// place pictures are requested, so undrawn items cost nothing. Also opens
// the caption editor (which ends as CaptionEditDelegate says) and shows tool
// tips. User-interface thread only; handlers run guarded through the list.
namespace framework {

class ListItemDelegate : public CaptionEditDelegate {
    Q_OBJECT
public:
    ListItemDelegate(ListView* owner, ListView::Presentation presentation, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    struct Parts {
        QRect state;
        QRect image;
        QRect text;
    };
    Parts partsOf(const QRect& cell, int column, const QFontMetrics& metrics) const;
    void drawPictures(QPainter* painter, const Parts& parts, const ListItem& item) const;
    void drawCaption(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment alignment,
                     const QFontMetrics& metrics) const;

    ListView* m_owner;
    ListView::Presentation m_presentation;
};

}  // namespace framework
