#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace thumbtest {

// A picture with four solid quadrants: top-left red, top-right green,
// bottom-left blue, bottom-right white. Large solid areas survive JPEG.
QImage quadrants(int width, int height);

// The JPEG bytes of `image` written through our libjpeg encoder, with an
// EXIF orientation block when `orientation` is not 0.
QByteArray jpegBytes(const QImage& image, int quality = 90, int orientation = 0, bool bigEndian = false);

// `jpeg` with its frame header patched to claim width x height.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height);

// The PNG bytes of `image`.
QByteArray pngBytes(const QImage& image);

// A PDF of one page per colour, `points` large: on the first page a band of
// `pages[0]` across the top quarter and a black one across the bottom
// quarter; every later page filled with its colour.
QByteArray pdfBytes(const QList<QColor>& pages, QSizeF points = QSizeF(595, 842));

// True when the colours differ by at most `tolerance` in every channel.
bool nearColour(QRgb actual, QColor expected, int tolerance = 48);

}  // namespace thumbtest
