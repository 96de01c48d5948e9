#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Writes `image` as a baseline JPEG (4:2:0) with libjpeg's encoder.
// `app1`, when not empty, is written as an APP1 segment after the header
// (exifOrientationBlock makes one). Returns false when the file cannot be
// written; the file is then removed.
bool writeJpeg(const QImage& image, const QString& path, int quality = 90, const QByteArray& app1 = {});

}  // namespace platform
