#pragma once

#include "platform/thumbnails/ThumbnailSource.h"
#include "platform/thumbnails/ThumbnailTypes.h"

#include <QImage>
#include <QIODevice>
#include <QSize>

namespace platform {

// Every type but JPEG: QImageReader on the opened descriptor, with the
// format decided from the content, the header's size checked against
// kMaxImageSourcePixels before any pixel is read, and a scaled size so that
// formats able to decode small (SVG) do. The result fits `box` (display
// orientation) and has the file's own orientation applied.
QImage readImageForThumbnail(const ThumbnailSource& file, QSize box, ThumbnailError* why);
// The same rules for a picture that is not a file of its own (the one
// embedded in a document), read from `device` as it stands.
QImage readImageForThumbnail(QIODevice* device, QSize box, ThumbnailError* why);

}  // namespace platform
