/*
 * Builds the window's toolbar pictures as image lists. ToolbarGlyph paints two 16 x 16 glyphs on
 * transparent premultiplied ARGB images, and CreateToolbarImages wraps those two in a list.
 * CreateFrameToolbarImages fills 52 slots in index order. It takes theme icons named by
 * FrameToolbarIconName, trying the symbolic form first, drawn at the screen's device pixel ratio.
 * Where an index has no name or the theme has no icon, it puts in a transparent pixmap of the same
 * size, so every other index keeps its place.
 */
#include "app/ToolbarImages.h"

#include "framework/ImageList.h"
#include "platform/filetypes/IconStore.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace app {

namespace {

QImage blank()
{
    QImage image(kToolbarImageSize, kToolbarImageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed for a transparent background.
    image.fill(Qt::transparent);
    return image;
}

QImage closeGlyph()
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The dark pen, 4 wide, is drawn first and the white one, 2 wide, on top, leaving a dark rim
    // one pixel wide on each side. Half-pixel ends put the strokes on pixel centres under
    // antialiasing.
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
    // A vertical and a horizontal stroke crossing at (8, 8), 10 pixels long.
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
        // Any index other than 0 or 1 gives a null QImage.
        return {};
    }
}

QString FrameToolbarIconName(int index)
{
    // The freedesktop icon names of the frame's buttons, by image index.
    switch (index) {
    case 2: return QStringLiteral("document-edit");       // Edit
    case 6: return QStringLiteral("user-trash");          // Delete
    case 12: return QStringLiteral("go-up");              // Go Up
    case 14: return QStringLiteral("folder-new");         // New Folder
    case 30: return QStringLiteral("view-list");          // Details
    case 32: return QStringLiteral("go-previous");        // Back
    case 34: return QStringLiteral("go-next");            // Forward
    case 36: return QStringLiteral("view-grid");          // Icons
    case 38: return QStringLiteral("view-list-bullet");   // List
    case 42: return QStringLiteral("image-x-generic");    // Thumbnails
    case 48: return QStringLiteral("document-open");      // Open
    case 50: return QStringLiteral("list-add");           // Add
    // Indexes not named here stay blank in the frame's list.
    default: return {};
    }
}

framework::ImageList* CreateFrameToolbarImages(QObject* owner)
{
    platform::IconStore::ensureIconTheme();
    auto* list = new framework::ImageList(kToolbarImageSize, kToolbarImageSize, owner);
    list->setObjectName(QStringLiteral("ToolbarImages"));
    // Without a QGuiApplication the pixmaps are made at ratio 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize size(kToolbarImageSize, kToolbarImageSize);
    for (int i = 0; i < kFrameToolbarImageCount; ++i) {
        const QString name = FrameToolbarIconName(i);
        QPixmap pixmap;
        if (!name.isEmpty()) {
            // The symbolic form is the one current themes draw for small
            // sizes; the full-colour name is the fallback.
            QIcon icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"), QIcon::fromTheme(name));
            pixmap = icon.pixmap(size, ratio);
        }
        if (pixmap.isNull()) {
            // At ratio 2 this is 32 x 32 device pixels with ratio 2, i.e. 16 x 16 logical, the
            // same as a theme icon's pixmap, so the blank still takes up its slot.
            pixmap = QPixmap(size * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
        }
        list->add(pixmap);
    }
    return list;
}

framework::ImageList* CreateToolbarImages(QObject* owner)
{
    auto* list = new framework::ImageList(kToolbarImageSize, kToolbarImageSize, owner);
    list->setObjectName(QStringLiteral("ToolbarImages"));
    // Exactly the two glyphs ToolbarGlyph draws, at indexes 0 and 1.
    for (int i = 0; i < 2; ++i)
        list->add(QPixmap::fromImage(ToolbarGlyph(i)));
    return list;
}

}  // namespace app
