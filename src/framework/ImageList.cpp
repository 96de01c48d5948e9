/*
 * Keeps pictures of one size in one of three stores: its own vector of pixmaps, a shared
 * ImageSource it only reads, or none. add, replace, remove and clear change only an own store and
 * refuse while a shared source is attached. Reads go to the shared source when there is one, which
 * is asked for each picture at the list's size. A change that takes effect emits changed; setSize
 * and the attach and detach calls also empty the own vector. writeTo and readFrom carry size,
 * style, colour and own pictures on a QDataStream, behind a version number.
 */
#include "framework/ImageList.h"

#include <QPainter>

namespace framework {

namespace {

// Written first by writeTo; readFrom leaves the list untouched when the number it reads differs.
constexpr quint32 kStreamVersion = 1;

}  // namespace

ImageList::ImageList(QObject* owner) : QObject(owner) {}

// Sizes below 1 are raised to 1, as setSize does, so a width of 0 gives 1-pixel-wide pictures.
ImageList::ImageList(int width, int height, QObject* owner)
    : QObject(owner), m_width(qMax(1, width)), m_height(qMax(1, height))
{
}

void ImageList::setSize(int width, int height)
{
    width = qMax(1, width);
    height = qMax(1, height);
    // Compared after clamping: setSize(0, 16) on a 1x16 list keeps the pictures and emits nothing.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // Own pictures are dropped, not rescaled; a shared source is simply asked at the new size on
    // the next pixmap call.
    m_images.clear();
    emit changed();
}

int ImageList::count() const
{
    if (m_shared)
        return m_shared->imageCount();
    return m_hasOwnStore ? int(m_images.size()) : 0;
}

int ImageList::add(const QPixmap& pixmap)
{
    // Refused, with -1, for a shared source, a detached list or a null pixmap.
    if (m_shared || !m_hasOwnStore || pixmap.isNull())
        return -1;
    QPixmap fitted = pixmap;
    // A picture drawn for a high-density screen keeps its pixels.
    const QSize size(m_width, m_height);
    // Compared in device-independent pixels: in a 16x16 list, a 32x32 pixmap at ratio 2 is kept as
    // is, while a 64x64 one at ratio 2 is scaled to 32x32 physical pixels and keeps ratio 2.
    if (fitted.deviceIndependentSize().toSize() != size) {
        fitted = pixmap.scaled(size * pixmap.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(pixmap.devicePixelRatio());
    }
    m_images.push_back(fitted);
    emit changed();
    return int(m_images.size()) - 1;
}

// A null pixmap from an empty icon makes add answer -1.
int ImageList::addIcon(const QIcon& icon) { return add(icon.pixmap(m_width, m_height)); }

bool ImageList::replace(int index, const QPixmap& pixmap)
{
    // A detached list has no own pictures, so the range check refuses it as well.
    if (m_shared || index < 0 || size_t(index) >= m_images.size() || pixmap.isNull())
        return false;
    m_images[size_t(index)] =
        pixmap.size() == QSize(m_width, m_height)
            ? pixmap
            : pixmap.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    emit changed();
    return true;
}

bool ImageList::remove(int index)
{
    if (m_shared || index < 0 || size_t(index) >= m_images.size())
        return false;
    m_images.erase(m_images.begin() + index);
    emit changed();
    return true;
}

void ImageList::clear()
{
    // Nothing to clear: no signal.
    if (m_shared || m_images.empty())
        return;
    m_images.clear();
    emit changed();
}

QPixmap ImageList::pixmap(int index) const
{
    if (index < 0)
        return {};
    // Range checking for a shared store is the source's; it answers null for an unknown index.
    if (m_shared)
        return m_shared->imagePixmap(index, QSize(m_width, m_height));
    if (!m_hasOwnStore || size_t(index) >= m_images.size())
        return {};
    return m_images[size_t(index)];
}

QIcon ImageList::icon(int index) const
{
    const QPixmap pm = pixmap(index);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

void ImageList::draw(QPainter& painter, int x, int y, int index) const
{
    const QPixmap pm = pixmap(index);
    if (!pm.isNull())
        painter.drawPixmap(x, y, pm);
}

void ImageList::attachOwnStore()
{
    // Empties the vector and emits even when the list already had its own store.
    m_shared.reset();
    m_hasOwnStore = true;
    m_images.clear();
    emit changed();
}

void ImageList::attachSharedStore(std::shared_ptr<const ImageSource> source)
{
    m_images.clear();
    m_hasOwnStore = false;
    // The list holds a share of the source; a previous source is released.
    m_shared = std::move(source);
    emit changed();
}

void ImageList::detachStore()
{
    m_shared.reset();
    m_hasOwnStore = false;
    m_images.clear();
    emit changed();
}

void ImageList::setDrawingStyle(DrawingStyle style)
{
    if (style == m_drawingStyle)
        return;
    m_drawingStyle = style;
    emit changed();
}

void ImageList::setBkColor(const QColor& colour)
{
    if (colour == m_bkColor)
        return;
    m_bkColor = colour;
    emit changed();
}

void ImageList::writeTo(QDataStream& stream) const
{
    stream << kStreamVersion << qint32(m_width) << qint32(m_height) << qint32(m_drawingStyle) << m_bkColor;
    // A shared or detached list writes a count of 0 and no pictures.
    const bool own = !m_shared && m_hasOwnStore;
    stream << qint32(own ? m_images.size() : 0);
    if (own) {
        for (const QPixmap& pm : m_images)
            stream << pm;
    }
}

void ImageList::readFrom(QDataStream& stream)
{
    quint32 version = 0;
    qint32 width = 0, height = 0, style = 0, images = 0;
    QColor colour;
    stream >> version >> width >> height >> style >> colour >> images;
    // Also rejects a negative picture count; a truncated stream shows as a status other than Ok.
    if (stream.status() != QDataStream::Ok || version != kStreamVersion || images < 0)
        return;  // not a list this program wrote: keep what the list has
    m_width = qMax(1, int(width));
    m_height = qMax(1, int(height));
    // A style number outside the enum falls back to dsNormal.
    m_drawingStyle = (style >= dsFocus && style <= dsTransparent) ? DrawingStyle(style) : dsNormal;
    m_bkColor = colour;
    std::vector<QPixmap> loaded;
    // Stops at the first stream error, keeping the pictures read so far.
    for (qint32 i = 0; i < images && stream.status() == QDataStream::Ok; ++i) {
        QPixmap pm;
        stream >> pm;
        loaded.push_back(pm);
    }
    // Into a shared or detached list the pictures are still read, which moves the stream past
    // them, but are then discarded; size, style and colour are taken either way.
    if (!m_shared && m_hasOwnStore)
        m_images = std::move(loaded);
    emit changed();
}

}  // namespace framework
