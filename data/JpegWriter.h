#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

// The one JPEG writer of the project, outside the product: it makes the
// photos of the sample workspace, and the test and benchmark photos.
// Writes a baseline JPEG through libjpeg's encoder, one row at a time, so a
// large photo never needs a whole-picture buffer; the file appears under its
// name only when it is complete.
//
// Any thread (each call has its own encoder). A write that fails returns
// false and leaves no file.
struct JpegPicture {
    int width = 0;
    int height = 0;
    int quality = 85;
    // 0 = no Exif block; otherwise the Exif Orientation value (1..8) written
    // in an APP1 segment (and no JFIF header, as cameras do).
    int exifOrientation = 0;
    bool exifBigEndian = true;
    // Fills one row of width * 3 bytes (R, G, B) for row y.
    std::function<void(int y, std::uint8_t* rgb)> row;
};

bool writeJpeg(const QString& path, const JpegPicture& picture);

// `image` as a JPEG of the given quality, with an Exif orientation block
// when `exifOrientation` is not 0.
bool writeJpeg(const QString& path, const QImage& image, int quality = 90, int exifOrientation = 0,
               bool exifBigEndian = true);

// The APP1 payload "Exif\0\0" + a TIFF header in the chosen byte order with
// one IFD entry: Orientation (0x0112, SHORT) = orientation.
QByteArray exifOrientationBlock(int orientation, bool bigEndian = true);
