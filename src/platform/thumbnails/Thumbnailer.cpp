#include "platform/thumbnails/Thumbnailer.h"

#include "platform/thumbnails/ExifOrientation.h"
#include "platform/thumbnails/ExternalThumbnailer.h"
#include "platform/thumbnails/ImageThumbnailer.h"
#include "platform/thumbnails/JpegThumbnailer.h"
#include "platform/thumbnails/PdfThumbnailer.h"
#include "platform/thumbnails/TextThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/ThumbnailSource.h"
#include "platform/thumbnails/ZipThumbnailer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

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

// The type by the name, as the views show it; by the first bytes when the
// name says nothing, and among several types the name allows, the one the
// bytes confirm. Touches no file: the bytes are already read.
QMimeType typeOf(const QString& path, const QByteArray& head)
{
    const QMimeDatabase db;
    const QList<QMimeType> byName = db.mimeTypesForFileName(QFileInfo(path).fileName());
    if (byName.size() == 1)
        return byName.first();
    const QMimeType byContent = db.mimeTypeForData(head);
    for (const QMimeType& type : byName)
        if (byContent.inherits(type.name()))
            return byContent;
    return byName.isEmpty() ? byContent : byName.first();
}

bool isPdf(const QMimeType& type, const QByteArray& head)
{
    return head.startsWith("%PDF-") || type.inherits(QStringLiteral("application/pdf"));
}

// The types one of our own readers draws: an outside thumbnailer is asked
// only for the others.
bool ourReadersCover(const QMimeType& type)
{
    static const QList<QByteArray> imageTypes = QImageReader::supportedMimeTypes();
    if (type.inherits(QStringLiteral("application/pdf")) || isZippedOfficeType(type) || isTextType(type)
        || type.inherits(QStringLiteral("image/jpeg")))
        return true;
    for (const QByteArray& image : imageTypes)
        if (type.inherits(QString::fromLatin1(image)))
            return true;
    return false;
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
    QByteArray head(kTextHeadBytes, Qt::Uninitialized);
    head.truncate(file.readAt(0, head.data(), head.size()));
    const QMimeType type = typeOf(path, head);
    QImage image;
    if (isPdf(type, head)) {
        image = renderPdfFirstPage(file, requested, why);
    } else if (looksLikeZip(head) && isZippedOfficeType(type)) {
        image = readZippedThumbnail(file, requested, why);
    } else {
        image = readImageForThumbnail(file, requested, why);
        if (image.isNull() && *why == ThumbnailError::UnknownType) {
            if (isTextType(type))
                image = renderTextThumbnail(head, requested, why);
            else if (!ourReadersCover(type) && ExternalThumbnailers::hasFor(type.name()))
                image = ExternalThumbnailers::make(path, type.name(), std::max(requested.width(), requested.height()),
                                                   requested, why);
        }
    }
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
    case ThumbnailError::TimedOut:
    case ThumbnailError::Locked:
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
