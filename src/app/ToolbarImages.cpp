#include "app/ToolbarImages.h"

#include "framework/ImageList.h"

#include <QPainter>
#include <QPixmap>

namespace app {

namespace {

QImage blank()
{
    QImage image(kToolbarImageSize, kToolbarImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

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

QImage ToolbarGlyph(int index)
{
    switch (index) {
    case 0:
        return closeGlyph();
    case 1:
        return addGlyph();
    default:
        return {};
    }
}

framework::ImageList* CreateToolbarImages(QObject* owner)
{
    auto* list = new framework::ImageList(kToolbarImageSize, kToolbarImageSize, owner);
    list->setObjectName(QStringLiteral("ToolbarImages"));
    for (int i = 0; i < 2; ++i)
        list->add(QPixmap::fromImage(ToolbarGlyph(i)));
    return list;
}

}  // namespace app
