#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Writes a baseline JPEG through libjpeg's encoder, one row at a time, so a
// large photo never needs a whole-picture buffer.
struct JpegPicture {
    int width = 0;
    int height = 0;
    int quality = 85;
    // 0 = no Exif block; otherwise the Exif Orientation value (1..8) written
    // in an APP1 segment (and no JFIF header, as cameras do).
    int exifOrientation = 0;
    // Fills one row of width * 3 bytes (R, G, B) for row y.
    std::function<void(int y, std::uint8_t* rgb)> row;
};

// Returns false (and leaves no file) when the file cannot be written.
bool writeJpeg(const QString& path, const JpegPicture& picture);

// The APP1 payload "Exif\0\0" + a big-endian TIFF header with one IFD entry:
// Orientation (0x0112, SHORT) = orientation.
QByteArray exifOrientationBlock(int orientation);
