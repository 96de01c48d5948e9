/*
 * Setters of a list item: each compares with the stored value, stores the new one and tells the
 * owning ListModel when there is one, through textChanged for caption and sub items and through
 * pictureChanged for picture indexes and marks. Selection and focus are not held by the item; they
 * are read and written through the owner's selection model at the item's row, column 0. The
 * caption's natural sort key is built on demand and dropped when the caption changes.
 */
#include "framework/ListItem.h"

#include "framework/ListItemRef.h"
#include "framework/ListModel.h"
#include "framework/ListSortKey.h"

#include <QItemSelectionModel>

namespace framework {

ListItem::ListItem() = default;

ListItem::~ListItem()
{
    // Clears the shared token's item pointer, so whoever still holds the token can see the item is
    // gone.
    if (m_token)
        m_token->item = nullptr;
}

void ListItem::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // Emptied here; captionKey rebuilds it on next use.
    m_captionKey.clear();
    // true marks a caption change; sub item changes pass false.
    if (m_owner)
        m_owner->textChanged(this, true);
}

const QByteArray& ListItem::captionKey() const
{
    // An empty key means not built yet; an empty caption keeps an empty key.
    if (m_captionKey.isEmpty() && !m_caption.isEmpty())
        m_captionKey = naturalSortKey(m_caption);
    return m_captionKey;
}

void ListItem::changedPicture()
{
    if (m_owner)
        m_owner->pictureChanged(this);
}

void ListItem::setImageIndex(int index)
{
    // The flag is cleared even when the index was already -1, so the delegate asks for the picture
    // again on its next paint.
    if (index < 0)
        m_flags &= ~kRequested;
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    changedPicture();
}

void ListItem::setOverlayIndex(int index)
{
    if (index == m_overlayIndex)
        return;
    m_overlayIndex = index;
    changedPicture();
}

void ListItem::setStateIndex(int index)
{
    if (index == m_stateIndex)
        return;
    m_stateIndex = index;
    changedPicture();
}

void ListItem::setSubItems(const QStringList& texts)
{
    if (texts == m_subItems)
        return;
    m_subItems = texts;
    if (m_owner)
        m_owner->textChanged(this, false);
}

void ListItem::setSubItem(int i, const QString& text)
{
    if (i < 0)
        return;
    if (i < m_subItems.size() && m_subItems[i] == text)
        return;
    // Pads with empty texts: setSubItem(2, "x") on an item with no sub items leaves three, the
    // first two empty.
    while (m_subItems.size() <= i)
        m_subItems.append(QString());
    m_subItems[i] = text;
    if (m_owner)
        m_owner->textChanged(this, false);
}

void ListItem::setFlag(Flag flag, bool on, bool notify)
{
    if (bool(m_flags & flag) == on)
        return;
    m_flags = on ? quint8(m_flags | flag) : quint8(m_flags & ~flag);
    if (notify)
        changedPicture();
}

// No repaint: the flag records that the list asked, not anything visible.
void ListItem::setImageRequested(bool requested) { setFlag(kRequested, requested, false); }
void ListItem::setCut(bool cut) { setFlag(kCut, cut, true); }
void ListItem::setDropHighlighted(bool highlighted) { setFlag(kDropHighlighted, highlighted, true); }

bool ListItem::isSelected() const
{
    QItemSelectionModel* selection = m_owner ? m_owner->selectionModel() : nullptr;
    // Without an owner or a selection model the item is never selected.
    return selection && selection->isSelected(m_owner->index(m_row, 0));
}

void ListItem::setSelected(bool selected)
{
    QItemSelectionModel* selection = m_owner ? m_owner->selectionModel() : nullptr;
    if (!selection || selected == isSelected())
        return;
    // Rows extends the change to the whole row, not only column 0.
    selection->select(m_owner->index(m_row, 0), (selected ? QItemSelectionModel::Select
                                                          : QItemSelectionModel::Deselect) |
                                                     QItemSelectionModel::Rows);
}

bool ListItem::isFocused() const
{
    QItemSelectionModel* selection = m_owner ? m_owner->selectionModel() : nullptr;
    // Only the row of the current index is compared; its column does not matter.
    return selection && selection->currentIndex().isValid() && selection->currentIndex().row() == m_row;
}

void ListItem::setFocused(bool focused)
{
    QItemSelectionModel* selection = m_owner ? m_owner->selectionModel() : nullptr;
    if (!selection || focused == isFocused())
        return;
    // Unfocusing sets an invalid current index; NoUpdate leaves the selection as it is.
    selection->setCurrentIndex(focused ? m_owner->index(m_row, 0) : QModelIndex(),
                               QItemSelectionModel::NoUpdate);
}

}  // namespace framework
