#pragma once

#include <QColor>
#include <QDataStream>
#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <memory>
#include <vector>

class QPainter;

namespace framework {

// Where the pictures of a shared image list come from (the system's icon
// store): pictures by index, in any size, owned by the source.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual int imageCount() const = 0;
    // The picture of `index` at `size`; null for an unknown index.
    virtual QPixmap imagePixmap(int index, QSize size) const = 0;
};

// An image list: pictures of one size addressed by index, as list views, tree
// views and toolbars use them. The pictures live in the list's own store, or
// in a shared store (an ImageSource) that belongs to someone else and is
// never changed through the list; or the list has no store at all (detached)
// and is empty. Every change raises `changed` (the OnChange event).
// User-interface thread only, as pixmaps are.
class ImageList : public QObject {
    Q_OBJECT
public:
    enum DrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

    explicit ImageList(QObject* owner = nullptr);
    ImageList(int width, int height, QObject* owner = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A new size drops the pictures of an own store (they no longer fit).
    void setSize(int width, int height);

    int count() const;
    // Own store: appends (the picture is scaled to the list's size) and
    // answers the new index. A shared or detached list refuses: -1.
    int add(const QPixmap& pixmap);
    int addIcon(const QIcon& icon);
    bool replace(int index, const QPixmap& pixmap);
    bool remove(int index);
    void clear();

    // The picture at the list's size; null for an unknown index.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;
    // Draws a picture at (x, y), in its natural size.
    void draw(QPainter& painter, int x, int y, int index) const;

    // The store: own (attachOwnStore), shared (attachSharedStore) or none.
    bool hasStore() const { return m_hasOwnStore || m_shared; }
    bool isShared() const { return m_shared != nullptr; }
    void attachOwnStore();
    void attachSharedStore(std::shared_ptr<const ImageSource> source);
    void detachStore();

    DrawingStyle drawingStyle() const { return m_drawingStyle; }
    void setDrawingStyle(DrawingStyle style);
    // Background colour; an invalid QColor stands for clNone.
    QColor bkColor() const { return m_bkColor; }
    void setBkColor(const QColor& colour);

    // Writes and reads the list as part of a form: size, drawing style,
    // background colour and the pictures of an own store (a shared store's
    // pictures are not the list's to write).
    virtual void writeTo(QDataStream& stream) const;
    virtual void readFrom(QDataStream& stream);

signals:
    void changed();

private:
    int m_width = 16;
    int m_height = 16;
    bool m_hasOwnStore = true;
    std::vector<QPixmap> m_images;
    std::shared_ptr<const ImageSource> m_shared;
    DrawingStyle m_drawingStyle = dsNormal;
    QColor m_bkColor;
};

}  // namespace framework
