#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// One item of a list view: caption, pictures, sub items (the texts of the
// details columns after the first), a user data pointer and its state.
// Selection and focus live in the list's selection model and are read and
// written through it; the other state lives in the item. Changing a visible
// property tells the owning list, which repaints: captions and sub items at
// once, pictures and marks in batches (ListModel). User-interface thread
// only. Derive from it for items that carry more; the list owns and deletes
// its items.
namespace framework {

class ListModel;
struct ListItemToken;

class ListItem {
public:
    ListItem();
    virtual ~ListItem();
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Indexes into the list's image lists; -1 for none. Setting the image
    // index to -1 makes the list ask for the picture again when it next
    // draws the item.
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    int overlayIndex() const { return m_overlayIndex; }
    void setOverlayIndex(int index);
    int stateIndex() const { return m_stateIndex; }
    void setStateIndex(int index);

    const QStringList& subItems() const { return m_subItems; }
    void setSubItems(const QStringList& texts);
    // Sets sub item `i`, adding empty ones before it where needed.
    void setSubItem(int i, const QString& text);

    void* data() const { return m_data; }
    void setData(void* data) { m_data = data; }

    // Whether the list has asked for this item's picture since the item was
    // added or its image index was last reset to -1.
    bool imageRequested() const { return m_flags & kRequested; }
    void setImageRequested(bool requested);

    bool isCut() const { return m_flags & kCut; }
    void setCut(bool cut);
    bool isDropHighlighted() const { return m_flags & kDropHighlighted; }
    void setDropHighlighted(bool highlighted);
    bool isSelected() const;
    void setSelected(bool selected);
    bool isFocused() const;
    void setFocused(bool focused);

    // Position in the list, -1 while the item belongs to none.
    int index() const { return m_row; }
    ListModel* owner() const { return m_owner; }

    // The natural sort key of the caption, built on first use and kept
    // until the caption changes.
    const QByteArray& captionKey() const;
    // The key of the last sort by key function (empty before one).
    const QByteArray& sortKey() const { return m_sortKey; }

protected:
    // For state a derived item draws itself (a colour, say): repaints the
    // item in the next batch, as a new picture would.
    void changedLook() { changedPicture(); }

private:
    friend class ListModel;
    friend class ListItemRef;
    enum Flag : quint8 { kRequested = 1, kCut = 2, kDropHighlighted = 4 };
    void setFlag(Flag flag, bool on, bool notify);
    void changedPicture();

    QString m_caption;
    QStringList m_subItems;
    mutable QByteArray m_captionKey;
    QByteArray m_sortKey;
    void* m_data = nullptr;
    ListModel* m_owner = nullptr;
    // Allocated only once somebody holds a reference (ListItemRef) for a
    // later delivery, which happens for drawn items only.
    std::shared_ptr<ListItemToken> m_token;
    int m_row = -1;
    int m_imageIndex = -1;
    int m_overlayIndex = -1;
    int m_stateIndex = -1;
    quint8 m_flags = 0;
};

}  // namespace framework
