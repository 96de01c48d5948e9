#include "app/ToolbarImages.h"

#include <QPainter>

namespace {

QImage blank()
{
    QImage image(TToolbarImages::kSize, TToolbarImages::kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A white cross with a dark outline, readable on the red close button.
QImage closeGlyph()
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [colour, width] : {std::pair{QColor(60, 0, 0), 4.0}, {QColor(Qt::white), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    }
    return image;
}

QImage addGlyph()
{
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 0, 0x80), 2));
    p.drawLine(8, 3, 8, 13);
    p.drawLine(3, 8, 13, 8);
    return image;
}

}  // namespace

TToolbarImages::TToolbarImages() : m_images{closeGlyph(), addGlyph()} {}

QImage TToolbarImages::image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images[index] : QImage();
}

QPixmap TToolbarImages::pixmap(int index) const { return QPixmap::fromImage(image(index)); }
