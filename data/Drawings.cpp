/*
 * Paints sample drawings into fresh images with QPainter: a floor plan, a building elevation, a
 * logo, an estimate sketch and a shelf layout. All but the logo start from sheet, an opaque RGB32
 * image filled with a paper colour; the logo uses a transparent ARGB32 image. Several finish with
 * titleBlock, a framed bold caption. Coordinates are fixed pixels chosen for each image size, so
 * changing a size means moving the shapes as well.
 */
#include "Drawings.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage sheet(int w, int h, QColor paper = QColor(250, 250, 245))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(paper);
    return image;
}

// The frame is drawn with no brush, so it stays hollow over the drawing beneath. The font size is
// a third of the box height, e.g. 33 pixels for the 100-high floor-plan block.
void titleBlock(QPainter& p, const QRect& area, const QString& title)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(area.height() / 3);
    f.setBold(true);
    p.setFont(f);
    p.drawText(area, Qt::AlignCenter, title);
}

}  // namespace

QImage floorPlan(const QString& title, int revision)
{
    QImage image = sheet(1200, 900);
    QPainter p(&image);
    // Antialiasing smooths the thick strokes and the arc; shelfLayout leaves it off because it
    // only fills axis-aligned rectangles.
    p.setRenderHint(QPainter::Antialiasing);
    // Blueprint grid.
    p.setPen(QPen(QColor(200, 215, 235), 1));
    // Grid lines every 30 pixels give 40 columns and 30 rows.
    for (int x = 0; x < 1200; x += 30)
        p.drawLine(x, 0, x, 900);
    for (int y = 0; y < 900; y += 30)
        p.drawLine(0, y, 1200, y);
    // Outer walls, rooms and doors.
    p.setPen(QPen(QColor(30, 40, 60), 10));
    p.drawRect(120, 120, 900, 600);
    p.setPen(QPen(QColor(30, 40, 60), 6));
    // The inner wall grows 40 pixels per revision, e.g. revision 2 ends at y = 560, so each
    // revision's plan looks different.
    p.drawLine(480, 120, 480, 480 + revision * 40);
    p.drawLine(120, 480, 400, 480);
    p.drawLine(560, 480, 1020, 480);
    p.setPen(QPen(QColor(200, 60, 40), 3));
    // A quarter arc from 0 to 90 degrees; Qt measures these angles in sixteenths of a degree,
    // hence 90 * 16.
    p.drawArc(400, 400, 160, 160, 0, 90 * 16);
    // Room fills have alpha 90, so the grid stays visible through them.
    p.setBrush(QColor(120, 170, 220, 90));
    p.setPen(Qt::NoPen);
    p.drawRect(130, 130, 340, 340);
    p.setBrush(QColor(230, 190, 110, 90));
    p.drawRect(490, 130, 520, 340);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(28);
    p.setFont(f);
    p.setPen(QColor(30, 40, 60));
    p.drawText(QRect(130, 130, 340, 340), Qt::AlignCenter, QStringLiteral("Office\n24 m\u00b2"));
    p.drawText(QRect(490, 130, 520, 340), Qt::AlignCenter, QStringLiteral("Workshop\n58 m\u00b2"));
    p.drawText(QRect(130, 490, 880, 220), Qt::AlignCenter, QStringLiteral("Store room"));
    // Revision 1 gives "rev A", 2 gives "rev B" and so on; revision 0 shows the bare title.
    titleBlock(p, QRect(720, 760, 420, 100),
               revision ? QStringLiteral("%1 rev %2").arg(title).arg(QChar('A' + revision - 1)) : title);
    return image;
}

QImage elevation()
{
    QImage image = sheet(1200, 800);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs vertically over the sky only, from the top down to the ground line at 600.
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(160, 200, 240));
    sky.setColorAt(1, QColor(235, 245, 250));
    p.fillRect(0, 0, 1200, 600, sky);
    p.fillRect(0, 600, 1200, 200, QColor(120, 160, 90));
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.setBrush(QColor(225, 215, 195));
    p.drawRect(250, 260, 700, 340);
    QPainterPath roof;
    // The roof peak at x = 600 is centred over the house from 250 to 950 and overhangs it by 30
    // pixels on each side.
    roof.moveTo(220, 260);
    roof.lineTo(600, 90);
    roof.lineTo(980, 260);
    roof.closeSubpath();
    p.setBrush(QColor(150, 60, 45));
    p.drawPath(roof);
    p.setBrush(QColor(90, 130, 170));
    // Windows at x = 300, 460, 620 and 780; the loop stops before 900.
    for (int x = 300; x < 900; x += 160)
        p.drawRect(x, 320, 90, 90);
    p.setBrush(QColor(100, 70, 40));
    p.drawRect(545, 460, 110, 140);
    titleBlock(p, QRect(20, 700, 380, 80), QStringLiteral("Elevation north"));
    return image;
}

QImage companyLogo()
{
    QImage image(512, 512, QImage::Format_ARGB32);
    // The transparent fill keeps the corners outside the disc see-through, which needs the alpha
    // channel of ARGB32.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(256, 200, 300);
    disc.setColorAt(0, QColor(80, 150, 230));
    disc.setColorAt(1, QColor(20, 60, 130));
    p.setBrush(disc);
    p.setPen(Qt::NoPen);
    p.drawEllipse(16, 16, 480, 480);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(220);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 512, 512), Qt::AlignCenter, QStringLiteral("M"));
    return image;
}

QImage estimateSketch()
{
    QImage image = sheet(1000, 700, QColor(255, 253, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 120), 3));
    for (int i = 0; i < 5; ++i)
        p.drawLine(100 + i * 170, 550, 150 + i * 170, 150 + (i % 3) * 60);
    p.setPen(QPen(QColor(200, 40, 40), 5));
    p.drawEllipse(QPoint(620, 300), 140, 90);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(36);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 120));
    p.drawText(QRect(0, 600, 1000, 80), Qt::AlignCenter, QStringLiteral("Estimate 1843 - roof beams"));
    return image;
}

QImage shelfLayout()
{
    QImage image = sheet(900, 900);
    QPainter p(&image);
    const QColor colours[] = {QColor(230, 120, 60), QColor(80, 160, 90), QColor(70, 110, 200),
                              QColor(220, 190, 60)};
    for (int row = 0; row < 4; ++row) {
        p.fillRect(80, 120 + row * 180, 740, 20, QColor(110, 80, 50));
        for (int box = 0; box < 7; ++box)
            p.fillRect(95 + box * 105, 40 + row * 180, 90, 80, colours[(row + box) % 4]);
    }
    titleBlock(p, QRect(250, 820, 400, 60), QStringLiteral("Shelf layout"));
    return image;
}
