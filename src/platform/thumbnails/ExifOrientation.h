#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace platform {

// The EXIF Orientation tag (0x0112) read from the payload of a JPEG APP1
// segment ("Exif\0\0" then a TIFF header in either byte order): 1..8, or 0
// when the block carries none or is malformed. Every offset is checked
// against `size`, so any bytes are safe to pass.
int exifOrientation(const std::uint8_t* data, std::size_t size);

// `image` turned as EXIF orientation `orientation` asks (1 and unknown
// values leave it as it is).
QImage applyExifOrientation(const QImage& image, int orientation);

// True when the orientation swaps width and height (5 to 8).
inline bool exifSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace platform
