#include "platform/thumbnails/Thumbnailer.h"

#include "platform/thumbnails/ExifOrientation.h"
#include "platform/thumbnails/ImageThumbnailer.h"
#include "platform/thumbnails/JpegThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/ThumbnailSource.h"

#include <cmath>

namespace platform {

namespace {

// One pixel layout for every caller: opaque images as RGB32, others with
// premultiplied alpha (the cheapest format to draw).
QImage normalized(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

QImage fitted(const QImage& image, QSize box)
{
    const QSize size = thumbnailFitSize(image.size(), box);
    if (size == image.size())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage thumbnailOf(const QString& path, QSize requested, ThumbnailError* why)
{
    if (requested.isEmpty()) {
        *why = ThumbnailError::InvalidSize;
        return {};
    }
    ThumbnailSource file;
    if (!file.open(path)) {
        *why = file.error();
        return {};
    }
    if (looksLikeJpeg(file)) {
        JpegDecodeResult decoded = decodeJpegForThumbnail(file, requested);
        *why = decoded.error;
        if (decoded.image.isNull())
            return {};
        // Shrink before turning: fewer pixels to move.
        const QSize storedBox = exifSwapsSides(decoded.orientation) ? requested.transposed() : requested;
        QImage image = fitted(decoded.image, storedBox);
        return normalized(applyExifOrientation(image, decoded.orientation));
    }
    QImage image = readImageForThumbnail(file, requested, why);
    if (image.isNull())
        return {};
    // A reader that ignored the scaled size (or had no header size) still
    // gets its result fitted.
    return normalized(fitted(image, requested));
}

// Whether the bytes themselves gave no picture (as opposed to a file that
// could not be reached): only such a failure is worth remembering.
bool failureOfTheContent(ThumbnailError error)
{
    switch (error) {
    case ThumbnailError::UnknownType:
    case ThumbnailError::Corrupt:
    case ThumbnailError::Truncated:
    case ThumbnailError::TooLarge:
    case ThumbnailError::Empty:
        return true;
    default:
        return false;
    }
}

QImage madeOrCached(const QString& path, QSize requested, ThumbnailError* why)
{
    if (requested.isEmpty())
        return thumbnailOf(path, requested, why);
    const ThumbnailCache cache(path);
    const int edge = cache.isCacheable() ? ThumbnailCache::flavourEdge(requested) : 0;
    if (edge == 0)
        return thumbnailOf(path, requested, why);
    const QImage cached = cache.lookup(requested);
    if (!cached.isNull())
        return normalized(fitted(cached, requested));
    if (const ThumbnailError known = cache.knownFailure(); known != ThumbnailError::None) {
        *why = known;
        return {};
    }
    // Made at the size of the cache's flavour, so that it serves every
    // request up to that size, then fitted to this one.
    QImage image = thumbnailOf(path, QSize(edge, edge), why);
    if (image.isNull()) {
        if (failureOfTheContent(*why))
            cache.storeFailure(*why);
        return {};
    }
    cache.store(requested, image);
    return fitted(image, requested);
}

}  // namespace

QImage makeThumbnail(const QString& path, QSize requested, ThumbnailError* why)
{
    ThumbnailError error = ThumbnailError::None;
    QImage image = madeOrCached(path, requested, &error);
    if (image.isNull() && error == ThumbnailError::None)
        error = ThumbnailError::Corrupt;
    if (!image.isNull())
        error = ThumbnailError::None;
    if (why)
        *why = error;
    return image;
}

}  // namespace platform
