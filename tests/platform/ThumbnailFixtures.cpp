/*
 * Builds inputs for the thumbnail tests: a four-colour picture, its PNG, JPEG and PDF encodings, a
 * JPEG whose frame header claims another size, and a per-channel colour comparison. The PNG and
 * PDF encoders write into in-memory buffers. JPEG goes through a temporary file because the writer
 * takes a file name. A JPEG failure gives empty bytes, and a JPEG without a frame header aborts
 * the run.
 */
#include "ThumbnailFixtures.h"

#include "data/JpegWriter.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryFile>

#include <cstdlib>

namespace thumbtest {

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    // Odd sides go to the right and bottom quadrants: width 5 gives left 2, right 5 - 2 = 3.
    const int hw = width / 2, hh = height / 2;
    p.fillRect(0, 0, hw, hh, Qt::red);
    p.fillRect(hw, 0, width - hw, hh, Qt::green);
    p.fillRect(0, hh, hw, height - hh, Qt::blue);
    p.fillRect(hw, hh, width - hw, height - hh, Qt::white);
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes(const QList<QColor>& pages, QSizeF points)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    // At resolution 72 a paint-rect pixel is one point, so the fills below cover the page in
    // points.
    const QSize page = writer.pageLayout().paintRectPixels(72).size();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.newPage();
            painter.fillRect(QRect(QPoint(0, 0), page), pages[i]);
            continue;
        }
        // For height 842 the top band spans 842 / 4 = 210 rows, and the black band starts at 2526
        // / 4 = 631 and is 211 rows tall.
        painter.fillRect(0, 0, page.width(), page.height() / 4, pages[i]);
        painter.fillRect(0, page.height() * 3 / 4, page.width(), page.height() - page.height() * 3 / 4, Qt::black);
    }
    painter.end();
    return bytes;
}

QByteArray jpegBytes(const QImage& image, int quality, int orientation, bool bigEndian)
{
    QTemporaryFile file;
    // Opening gives the temporary file a unique name and keeps it until return, when it is
    // removed.
    if (!file.open())
        return {};
    // The writer puts a complete file in place under the name: read that one.
    QFile written(file.fileName());
    if (!writeJpeg(written.fileName(), image, quality, orientation, bigEndian) || !written.open(QIODevice::ReadOnly))
        return {};
    return written.readAll();
}

QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    // Walk the marker segments to the first start-of-frame (baseline,
    // extended or progressive) and rewrite its height and width.
    int pos = 2;
    // The guard keeps every read up to pos + 8 inside the array; pos starts past the two
    // start-of-image bytes.
    while (pos + 9 < jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[pos + 1]);
        const int length = (static_cast<unsigned char>(jpeg[pos + 2]) << 8) | static_cast<unsigned char>(jpeg[pos + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Height and width are big-endian after the precision byte at pos + 4: 30000 = 0x7530
            // writes 0x75, then 0x30.
            jpeg[pos + 5] = char(height >> 8);
            jpeg[pos + 6] = char(height & 0xFF);
            jpeg[pos + 7] = char(width >> 8);
            jpeg[pos + 8] = char(width & 0xFF);
            return jpeg;
        }
        // The length counts itself but not the marker: a segment of length 16 at pos 2 moves pos
        // to 20.
        pos += 2 + length;
    }
    std::abort();  // a fixture without a frame header is a broken test
}

bool nearColour(QRgb actual, QColor expected, int tolerance)
{
    // Alpha is not compared.
    return std::abs(qRed(actual) - expected.red()) <= tolerance
        && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

}  // namespace thumbtest
