#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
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

// True when the colours differ by at most `tolerance` in every channel.
bool nearColour(QRgb actual, QColor expected, int tolerance = 48);

}  // namespace thumbtest
