#pragma once

#include "platform/thumbnails/ThumbnailSource.h"
#include "platform/thumbnails/ThumbnailTypes.h"

#include <QImage>
#include <QSize>

namespace platform {

// What the JPEG decoder made of a file: the image at the chosen DCT scale
// (not yet fitted to the box, not yet turned) and the EXIF orientation.
struct JpegDecodeResult {
    QImage image;
    int orientation = 0;
    int scaleNumerator = 8;  // of 8
    ThumbnailError error = ThumbnailError::None;
};

// True when the first bytes are a JPEG start-of-image marker.
bool looksLikeJpeg(const ThumbnailSource& file);

// Decodes `file` at the smallest scale n/8 (n = 1..8) whose output still
// covers the thumbnail that fits `box` (box in display orientation, so EXIF
// orientations 5-8 swap it first). libjpeg errors end in a null image, never
// in exit(). When the data ends early (the file is cut, or a marker cuts the
// scan short) decoding stops there: the rows decoded so far are kept above
// a neutral grey, or there is no image when not one row could be decoded.
JpegDecodeResult decodeJpegForThumbnail(const ThumbnailSource& file, QSize box);

}  // namespace platform
