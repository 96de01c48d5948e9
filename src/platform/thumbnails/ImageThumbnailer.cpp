#include "platform/thumbnails/ImageThumbnailer.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QImage applyTransformation(const QImage& image, QImageIOHandler::Transformations t)
{
    QImage result = image;
    // The flags compose as Qt documents: mirror first, then turn.
    if (t & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        result = result.mirrored(t & QImageIOHandler::TransformationMirror, t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        result = result.transformed(QTransform().rotate(90));
    return result;
}

bool isVectorFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

bool swapsSides(QImageIOHandler::Transformations t)
{
    return t & QImageIOHandler::TransformationRotate90;
}

}  // namespace

QImage readImageForThumbnail(const ThumbnailSource& file, QSize box, ThumbnailError* why)
{
    // QFile takes its own duplicate so our descriptor stays ours; reading
    // starts at 0 whatever the descriptor's position.
    const int fd = ::dup(file.fd());
    if (fd < 0) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    ::lseek(fd, 0, SEEK_SET);
    QFile device;
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    return readImageForThumbnail(&device, box, why);
}

QImage readImageForThumbnail(QIODevice* device, QSize box, ThumbnailError* why)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // Orientation is applied here after scaling, the same way for every type.
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        *why = ThumbnailError::UnknownType;
        return {};
    }
    const QSize source = reader.size();
    const QImageIOHandler::Transformations transformation = reader.transformation();
    if (source.isValid()) {
        // A vector picture renders straight at the scaled size and never
        // holds its declared size in pixels. Raster handlers build the whole
        // image first, even those that accept a scaled size (PNG scales
        // after decoding), so they are held to the cap.
        if (source.isEmpty() || (!isVectorFormat(reader.format())
                                 && std::int64_t(source.width()) * source.height() > kMaxImageSourcePixels)) {
            *why = ThumbnailError::TooLarge;
            return {};
        }
        const QSize storedBox = swapsSides(transformation) ? box.transposed() : box;
        reader.setScaledSize(thumbnailFitSize(source, storedBox));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // Qt's allocation limit refuses what slipped past a missing header size.
        *why = ThumbnailError::Corrupt;
        return {};
    }
    image = applyTransformation(image, transformation);
    *why = ThumbnailError::None;
    return image;
}

}  // namespace platform
