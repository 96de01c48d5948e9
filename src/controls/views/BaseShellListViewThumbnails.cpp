// Thumbnail cells of the shell list view: a delivered picture is painted
// straight into its cell, and a new cell size makes every item ask again.
#include "controls/views/BaseShellListView.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>

namespace controls {

using namespace shell;

QImage ComposeThumbnailCell(const QImage& picture, QSize cell, const QColor& background, const QColor& border)
{
    QImage result(cell, QImage::Format_ARGB32_Premultiplied);
    result.fill(background);
    QPainter painter(&result);
    // Integer division truncates towards zero: a wider picture loses half
    // the difference on the left and the odd column on the right; a taller
    // one keeps its bottom-most rows.
    const int x = (cell.width() - picture.width()) / 2;
    const int y = cell.height() - picture.height();
    painter.drawImage(QPoint(x, y), picture);
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, cell.width() - 1, cell.height() - 1));
    }
    return result;
}

void TZavBaseShellListView::ThumbnailReady(QImage bitmap, int imageIndex, const void* /*tag*/)
{
    if (bitmap.isNull() || imageIndex < 0 || imageIndex >= m_thumbnailImages->count())
        return;
    m_composing = true;
    const QSize cell(m_thumbnailImages->width(), m_thumbnailImages->height());
    QImage composed = ComposeThumbnailCell(bitmap, cell, palette().color(QPalette::Base), m_thumbnailBorderColor);
    if (OnThumbnailUpdated)
        OnThumbnailUpdated(this, imageIndex, composed);
    m_thumbnailImages->replace(imageIndex, QPixmap::fromImage(composed));
    m_composing = false;
    // The item shows the same index as before: only a repaint brings the
    // new picture.
    if (QAbstractItemView* view = currentView())
        view->viewport()->update();
}

void TZavBaseShellListView::ApplyThumbnailSize()
{
    if (m_composing)
        return;
    if (m_thumbnails)
        setLargeImages(m_thumbnailImages);
    for (int row = 0; row < count(); ++row)
        item(row)->setImageIndex(-1);
    if (QAbstractItemView* view = currentView())
        view->viewport()->update();
}

}  // namespace controls
