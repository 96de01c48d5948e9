/*
 * Paints and edits the items of a ListView for one presentation. partsOf splits a cell into
 * rectangles for the state picture, the image and the text. paint draws the background, then
 * column 0's pictures from the owner's image lists, then the caption or sub item text;
 * updateEditorGeometry uses the same text rectangle to place the caption editor. Before painting
 * column 0 of an item whose picture has not been asked for, paint calls the owner's requestImage
 * and then looks the item up again by row. Editing seeds a QLineEdit with the shown caption and
 * hands the typed text to the owner's commitEdit.
 */
#include "framework/ListItemDelegate.h"

#include "framework/ImageList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace framework {

namespace {

// Padding in pixels between the cell edge, the pictures and the text.
constexpr int kPad = 2;
// Lines of caption under a large icon before it is cut with an ellipsis.
constexpr int kIconCaptionLines = 2;

// Without an image list the space is still reserved: 32 pixels for large pictures, 16 for small
// ones.
QSize imageSize(const ImageList* images, int fallback)
{
    return images ? QSize(images->width(), images->height()) : QSize(fallback, fallback);
}

}  // namespace

ListItemDelegate::ListItemDelegate(ListView* owner, ListView::Presentation presentation, QObject* parent)
    : CaptionEditDelegate(parent), m_owner(owner), m_presentation(presentation)
{
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize cell = m_owner->cellSize(m_presentation);
    // Outside details every column gets the owner's whole cell.
    if (m_presentation != ListView::Presentation::Details)
        return cell;
    Q_UNUSED(option);
    // In details the width is the owner's column width for this column and the height is the
    // common cell height.
    return QSize(m_owner->column(index.column()).width, cell.height());
}

ListItemDelegate::Parts ListItemDelegate::partsOf(const QRect& cell, int column, const QFontMetrics& metrics) const
{
    Parts parts;
    // Sub item columns hold text only, inset 4 pixels on each side.
    if (column > 0) {
        parts.text = cell.adjusted(kPad * 2, 0, -kPad * 2, 0);
        return parts;
    }
    const ImageList* state = m_owner->stateImages();
    const QSize stateSize = state ? QSize(state->width(), state->height()) : QSize(0, 0);
    if (m_presentation == ListView::Presentation::Icons) {
        const QSize size = imageSize(m_owner->largeImages(), 32);
        // Centred horizontally, kPad below the top: in an 80-pixel cell a 32-pixel image starts 24
        // pixels in. The state picture sits outside its lower-left corner.
        parts.image = QRect(cell.x() + (cell.width() - size.width()) / 2, cell.y() + kPad, size.width(), size.height());
        parts.state = QRect(QPoint(parts.image.left() - stateSize.width(), parts.image.bottom() - stateSize.height() + 1),
                            stateSize);
        const int top = parts.image.bottom() + 1 + kPad;
        // The text starts below the image and is at most two lines tall.
        parts.text = QRect(cell.x() + kPad, top, cell.width() - 2 * kPad,
                           qMin(cell.bottom() + 1 - top, kIconCaptionLines * metrics.lineSpacing()));
        return parts;
    }
    // A row left to right: state picture, image, then text. With no state list and 16-pixel images
    // in a cell at x 0, the image is at 2 and the text starts at 2 + 16 + 4 = 22.
    const QSize size = imageSize(m_owner->smallImages(), 16);
    int x = cell.x() + kPad;
    parts.state = QRect(QPoint(x, cell.y() + (cell.height() - stateSize.height()) / 2), stateSize);
    x += stateSize.width();
    parts.image = QRect(QPoint(x, cell.y() + (cell.height() - size.height()) / 2), size);
    x += size.width() + kPad * 2;
    // The text ends kPad before the right edge; a very narrow cell gives it width 0, which
    // drawCaption skips.
    parts.text = QRect(x, cell.y(), qMax(0, cell.right() - kPad - x), cell.height());
    return parts;
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ListModel* model = m_owner->model();
    ListItem* item = model->item(index.row());
    if (!item)
        return;
    // Asked only while the item's requested flag is clear, and only for column 0.
    if (index.column() == 0 && !item->imageRequested()) {
        const int row = index.row();
        m_owner->requestImage(*item);
        // The handler may have changed the list.
        item = model->item(row);
        if (!item)
            return;
    }
    QStyleOptionViewItem opt = option;
    // An item under a drag is painted as if it were selected.
    if (item->isDropHighlighted())
        opt.state |= QStyle::State_Selected;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const QFontMetrics metrics(opt.font);
    const Parts parts = partsOf(opt.rect, index.column(), metrics);
    if (index.column() == 0)
        drawPictures(painter, parts, *item);

    QColor colour;
    // Selected text colour comes first; an invalid colour from itemColour falls back to the
    // palette's text colour.
    if (opt.state & QStyle::State_Selected)
        colour = opt.palette.color(QPalette::HighlightedText);
    else if (const QColor custom = m_owner->itemColour(*item); custom.isValid())
        colour = custom;
    else
        colour = opt.palette.color(QPalette::Text);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(colour);
    if (index.column() == 0) {
        const Qt::Alignment alignment =
            m_presentation == ListView::Presentation::Icons ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
        // Shows shownCaption, which may differ from the stored caption.
        drawCaption(painter, parts.text, model->shownCaption(*item), alignment, metrics);
    } else {
        const int sub = index.column() - 1;
        // Column n shows sub item n - 1; an item with fewer sub items shows a blank cell.
        const QString text = sub < item->subItems().size() ? item->subItems()[sub] : QString();
        // Columns beyond the defined ones are left-aligned; every text is centred vertically.
        const Qt::Alignment alignment = (index.column() < model->definedColumnCount()
                                             ? model->column(index.column()).alignment
                                             : Qt::AlignLeft) |
                                        Qt::AlignVCenter;
        drawCaption(painter, parts.text, text, alignment, metrics);
    }
    painter->restore();

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base QStyleOption part (rect, state, palette) into the focus option.
        focus.QStyleOption::operator=(opt);
        focus.backgroundColor = opt.palette.color(QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
}

void ListItemDelegate::drawPictures(QPainter* painter, const Parts& parts, const ListItem& item) const
{
    if (const ImageList* state = m_owner->stateImages(); state && item.stateIndex() >= 0)
        state->draw(*painter, parts.state.x(), parts.state.y(), item.stateIndex());
    const ImageList* images = m_owner->imagesFor(m_presentation);
    if (!images)
        return;
    painter->save();
    // A cut item is drawn ghosted until it is pasted elsewhere.
    if (item.isCut())
        painter->setOpacity(0.5);
    if (item.imageIndex() >= 0)
        images->draw(*painter, parts.image.x(), parts.image.y(), item.imageIndex());
    if (item.overlayIndex() >= 0)
        images->draw(*painter, parts.image.x(), parts.image.y(), item.overlayIndex());
    painter->restore();
}

void ListItemDelegate::drawCaption(QPainter* painter, const QRect& rect, const QString& text,
                                   Qt::Alignment alignment, const QFontMetrics& metrics) const
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    if (m_presentation != ListView::Presentation::Icons || !(alignment & Qt::AlignTop)) {
        // One line, shaped once: drawn from its layout when it fits, which
        // it mostly does; only a text too long is shaped again, cut short.
        QTextLayout layout(text, painter->font());
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(rect.width());
        layout.endLayout();
        // It fits: drawn from the layout, centred vertically; a 20-pixel rect and a 14-pixel line
        // give top = y + 3.
        if (line.naturalTextWidth() <= rect.width()) {
            const qreal top = rect.y() + (rect.height() - line.height()) / 2;
            line.draw(painter, QPointF(rect.x(), qRound(top)));
        } else {
            // Too wide: elided at the right with the metrics of the option's font, which is also
            // the painter's font here.
            painter->drawText(rect, int(alignment), metrics.elidedText(text, Qt::ElideRight, rect.width()));
        }
        return;
    }
    // Under a large icon: wrapped, at most two lines, the last cut short.
    // Whole lines are drawn from the layout's own shaping: drawing their
    // text again would shape it a second time, which was half of a paint.
    QTextLayout layout(text, painter->font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Line {
        QTextLine line;
        QString elided;
    };
    // A fixed slot per allowed line; count tells how many were laid out.
    Line lines[kIconCaptionLines];
    int count = 0;
    for (int line = 0; line < kIconCaptionLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(rect.width());
        // Lines are placed at whole multiples of the line spacing below the rect's top.
        textLine.setPosition(QPointF(0, line * metrics.lineSpacing()));
        // Only the second line is cut, and only when text remains after it.
        const bool last = line == kIconCaptionLines - 1 && textLine.textStart() + textLine.textLength() < text.size();
        // Elides from this line's start to the end of the whole text, so the cut line ends in an
        // ellipsis, not at its wrap point.
        lines[count++] = {textLine, last ? metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, rect.width())
                                         : QString()};
    }
    layout.endLayout();
    for (int i = 0; i < count; ++i) {
        if (lines[i].elided.isNull()) {
            // Drawn at the rect's top-left, offset by the position set above.
            lines[i].line.draw(painter, rect.topLeft());
        } else {
            // A cut line is drawn as text in its own slot, one line spacing tall.
            painter->drawText(QRect(rect.x(), rect.y() + i * metrics.lineSpacing(), rect.width(), metrics.lineSpacing()),
                              Qt::AlignHCenter | Qt::AlignTop, lines[i].elided);
        }
    }
}

QWidget* ListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(true);
    return editor;
}

void ListItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const ListItem* item = m_owner->model()->item(index.row());
    if (line && item) {
        line->setText(m_owner->model()->shownCaption(*item));
        // Selecting all lets the first key press replace the caption.
        line->selectAll();
    }
}

void ListItemDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // Without confirming() the edit is dropped and the item is left unchanged.
    if (!confirming())
        return;
    auto* line = qobject_cast<QLineEdit*>(editor);
    // When commitEdit answers false, keepEditorOpen keeps the editor so the text can be corrected.
    ListItem* item = m_owner->model()->item(index.row());
    // The editor offered the caption as shown: taken back unchanged, the
    // name stays what it is; changed, the text is taken as typed, escapes
    // and all, never turned back into the characters they stand for.
    if (line && item && line->text() != item->caption() &&
        line->text() != m_owner->model()->shownCaption(*item) && !m_owner->commitEdit(*item, line->text()))
        keepEditorOpen();
}

void ListItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const Parts parts = partsOf(option.rect, index.column(), QFontMetrics(option.font));
    QRect rect = parts.text;
    // At least as tall as the editor wants, even when the text rectangle is shorter.
    rect.setHeight(qMax(rect.height(), editor->sizeHint().height()));
    // In details the editor reaches the cell's right edge, over the padding.
    if (m_presentation == ListView::Presentation::Details)
        rect.setRight(option.rect.right());
    editor->setGeometry(rect);
}

bool ListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Only tool tips are handled here; other help events go to the base class.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ListItem* item = m_owner->model()->item(index.row());
    Q_UNUSED(view);
    Q_UNUSED(option);
    // A row without an item gets an empty tip; answering true keeps the default tool tip away.
    m_owner->showItemTip(item, item ? m_owner->toolTip(*item) : QString());
    return true;
}

}  // namespace framework
