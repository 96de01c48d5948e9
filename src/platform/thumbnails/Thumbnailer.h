#pragma once

#include "platform/thumbnails/ThumbnailTypes.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// A thumbnail of the image file at `path`, fitting inside `requested` with
// its aspect ratio kept and its EXIF orientation applied; a null image when
// there is none (`why` then says why). Never larger than `requested`, so a
// caller's aspect correction against the requested size finds nothing to
// correct. Safe on any thread: it uses QImage only.
//
// JPEG is recognised by its bytes (not its name) and decoded with libjpeg
// at the smallest DCT scale that still covers the result; every other type
// goes through QImageReader. Only regular files are ever opened.
QImage makeThumbnail(const QString& path, QSize requested, ThumbnailError* why = nullptr);

}  // namespace platform
